#!/usr/bin/env python3
"""Writes the geometry and the placement assets of the two maps under content/Resources/DB/:

  Map1.json, Map1_SpawnPosition.json, Map1_RailwayPosition.json     the Solo map
  Map_Tutorial.json, Map_Tutorial_SpawnPosition.json                 the tutorial course

Deterministic: the same script writes the same bytes. Run it from anywhere; it checks what it
writes (points on the navigation mesh and clear of walls and blockers, convex rooms, a connected
course) and stops on a fault. The content loader checks the written files again, exactly.

Units are world units; rotations are radians. Every number is written with at most 4 decimals.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DB = os.path.join(ROOT, "content", "Resources", "DB")

WALL, BLOCKER, WATER, BUSH, BUILDING = 11, 16, 4, 10, 15
CLEARANCE = 1.05  # points stay this far from walls and blockers (the rules' safe radius is 1)


def num(v):
    text = f"{v:.4f}".rstrip("0").rstrip(".")
    return 0 if text in ("0", "-0") else (int(text) if "." not in text else float(text))


def vec(x, y):
    return {"X": num(x), "Y": num(y)}


def box_collider(cx, cy, hx, hy, layer, rotation=0.0, trigger=False, tag=None):
    c = {"Position": vec(cx, cy)}
    if rotation:
        c["Rotation"] = num(rotation)
    c["Layer"] = layer
    if trigger:
        c["IsTrigger"] = True
    if tag is not None:
        c["Tag"] = str(tag)
    c["Shape"] = {"Type": "Box", "Extents": vec(hx, hy)}
    return c


def circle_collider(cx, cy, r, layer, trigger=False, tag=None):
    c = {"Position": vec(cx, cy), "Layer": layer}
    if trigger:
        c["IsTrigger"] = True
    if tag is not None:
        c["Tag"] = str(tag)
    c["Shape"] = {"Type": "Circle", "Radius": num(r)}
    return c


# ---- geometry helpers (float, for authoring checks only)

def box_distance(px, py, c):
    """Distance from a point to a (possibly rotated) box collider; 0 inside."""
    cx, cy = c["Position"]["X"], c["Position"]["Y"]
    rot = c.get("Rotation", 0)
    hx, hy = c["Shape"]["Extents"]["X"], c["Shape"]["Extents"]["Y"]
    dx, dy = px - cx, py - cy
    lx = dx * math.cos(rot) + dy * math.sin(rot)
    ly = -dx * math.sin(rot) + dy * math.cos(rot)
    ox, oy = max(abs(lx) - hx, 0.0), max(abs(ly) - hy, 0.0)
    return math.hypot(ox, oy)


def solid_distance(px, py, colliders):
    best = float("inf")
    for c in colliders:
        if c["Layer"] not in (WALL, BLOCKER) or c["Shape"]["Type"] != "Box":
            continue
        best = min(best, box_distance(px, py, c))
    return best


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def in_triangle(p, a, b, c, eps=1e-9):
    d1, d2, d3 = cross(a, b, p), cross(b, c, p), cross(c, a, p)
    neg = d1 < -eps or d2 < -eps or d3 < -eps
    pos = d1 > eps or d2 > eps or d3 > eps
    return not (neg and pos)


class Mesh:
    def __init__(self):
        self.vertices = []
        self.index = {}
        self.triangles = []

    def vertex(self, x, y):
        key = (num(x), num(y))
        if key not in self.index:
            self.index[key] = len(self.vertices)
            self.vertices.append(key)
        return self.index[key]

    def add(self, a, b, c):
        self.triangles.append((a, b, c))

    def contains(self, p):
        return any(in_triangle(p, *(self.vertices[i] for i in t)) for t in self.triangles)

    def connected(self):
        """True when every triangle can be reached from the first across shared edges."""
        edges = {}
        for ti, t in enumerate(self.triangles):
            for k in range(3):
                e = tuple(sorted((t[k], t[(k + 1) % 3])))
                edges.setdefault(e, []).append(ti)
        seen, todo = {0}, [0]
        while todo:
            t = self.triangles[todo.pop()]
            for k in range(3):
                for other in edges[tuple(sorted((t[k], t[(k + 1) % 3])))]:
                    if other not in seen:
                        seen.add(other)
                        todo.append(other)
        return len(seen) == len(self.triangles)

    def json(self, name):
        return {
            "Name": name,
            "Vertices": [{"X": x, "Y": y} for x, y in self.vertices],
            "Triangles": [{"Vertices": list(t), "Region": 0} for t in self.triangles],
        }


def check_points(name, points, mesh, colliders):
    for i, (x, y) in enumerate(points):
        if not mesh.contains((x, y)):
            sys.exit(f"{name}[{i}] ({x}, {y}) is off the mesh")
        if solid_distance(x, y, colliders) <= CLEARANCE:
            sys.exit(f"{name}[{i}] ({x}, {y}) is within {CLEARANCE} of a wall or blocker")


def write(name, document):
    path = os.path.join(DB, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dump(document))
        f.write("\n")


def dump(document):
    """JSON with one static collider, vertex row or triangle row per line, for readable diffs."""
    def compact(v):
        return json.dumps(v, separators=(", ", ": "))

    lines = ["{"]
    items = list(document.items())
    for n, (key, value) in enumerate(items):
        comma = "," if n + 1 < len(items) else ""
        if isinstance(value, dict) and key == "fields":
            lines.append(f'  "{key}": {{')
            fields = list(value.items())
            for m, (fk, fv) in enumerate(fields):
                fcomma = "," if m + 1 < len(fields) else ""
                if isinstance(fv, list) and fv:
                    lines.append(f'    "{fk}": [')
                    for j, e in enumerate(fv):
                        lines.append("      " + compact(e) + ("," if j + 1 < len(fv) else ""))
                    lines.append("    ]" + fcomma)
                else:
                    lines.append(f'    "{fk}": {compact(fv)}{fcomma}')
            lines.append("  }" + comma)
        elif isinstance(value, list) and value and key == "StaticColliders":
            lines.append(f'  "{key}": [')
            for j, e in enumerate(value):
                lines.append("    " + compact(e) + ("," if j + 1 < len(value) else ""))
            lines.append("  ]" + comma)
        elif isinstance(value, list) and value and key == "NavMeshes":
            lines.append(f'  "{key}": [')
            for j, mesh in enumerate(value):
                lines.append(f'    {{"Name": {compact(mesh["Name"])},')
                lines.append('     "Vertices": [')
                verts = mesh["Vertices"]
                for r in range(0, len(verts), 8):
                    row = ", ".join(compact(v) for v in verts[r:r + 8])
                    lines.append("       " + row + ("," if r + 8 < len(verts) else ""))
                lines.append("     ],")
                lines.append('     "Triangles": [')
                tris = mesh["Triangles"]
                for r in range(0, len(tris), 4):
                    row = ", ".join(compact(t) for t in tris[r:r + 4])
                    lines.append("       " + row + ("," if r + 4 < len(tris) else ""))
                lines.append("     ]}" + ("," if j + 1 < len(value) else ""))
            lines.append("  ]" + comma)
        else:
            lines.append(f'  "{key}": {compact(value)}{comma}')
    lines.append("}")
    return "\n".join(lines)


# ---- Map1: the Solo map

# The walkable square [-60, 60]^2 is a grid of 4-unit cells; walls fill the ring from 60.5 to the
# world's edge at 64. Interior walls and blockers fill whole cells, inset by 0.5 so that a character
# (radius 0.5) whose centre is on the mesh's edge just touches them; their cells are holes in the
# mesh. Every feature is laid out once for the quadrant x > 0, y > 0 and turned by 90 degrees three
# times, so every start has the same surroundings. The railway is a circle of radius 36 through the
# ring kept free of walls between the inner and the outer features.
MAP1_WORLD = 128
MAP1_HALF = 60
MAP1_CELL = 4
MAP1_RAIL_RADIUS = 36
MAP1_RAIL_POINTS = 44

# Cell rectangles (x0, y0, x1, y1) in the first quadrant.
MAP1_WALLS = [(8, 8, 20, 12), (16, 12, 20, 20), (44, 20, 56, 24), (24, 44, 28, 56)]
MAP1_BLOCKERS = [(28, 8, 32, 12), (4, 24, 8, 28)]
MAP1_WATER = [(48, 48, 5)]                      # centre, radius
MAP1_BUSHES = [(12, 30, 4, 2), (52, 6, 2, 5)]   # centre, half extents
MAP1_BUILDINGS = [(46, 36, 4, 4)]


def turn(x, y, q):
    for _ in range(q):
        x, y = -y, x
    return x, y


def turn_rect(r, q):
    x0, y0, x1, y1 = r
    ax, ay = turn(x0, y0, q)
    bx, by = turn(x1, y1, q)
    return min(ax, bx), min(ay, by), max(ax, bx), max(ay, by)


def turn_box(b, q):
    cx, cy, hx, hy = b
    x, y = turn(cx, cy, q)
    return (x, y, hy, hx) if q % 2 else (x, y, hx, hy)


def make_map1():
    colliders = []
    edge = MAP1_WORLD / 2
    ring = (edge - MAP1_HALF - 0.5) / 2  # half thickness of the outer walls
    mid = MAP1_HALF + 0.5 + ring
    colliders += [box_collider(0, mid, edge, ring, WALL), box_collider(0, -mid, edge, ring, WALL),
                  box_collider(mid, 0, ring, edge, WALL), box_collider(-mid, 0, ring, edge, WALL)]
    holes = []
    for layer, rects in ((WALL, MAP1_WALLS), (BLOCKER, MAP1_BLOCKERS)):
        for q in range(4):
            for r in rects:
                x0, y0, x1, y1 = turn_rect(r, q)
                holes.append((x0, y0, x1, y1))
                colliders.append(box_collider((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - 0.5, (y1 - y0) / 2 - 0.5, layer))
    for q in range(4):
        for cx, cy, r in MAP1_WATER:
            x, y = turn(cx, cy, q)
            colliders.append(circle_collider(x, y, r, WATER, trigger=True))
    tag = 0
    for q in range(4):
        for b in MAP1_BUSHES:
            tag += 1
            x, y, hx, hy = turn_box(b, q)
            colliders.append(box_collider(x, y, hx, hy, BUSH, trigger=True, tag=tag))
    tag = 0
    for q in range(4):
        for b in MAP1_BUILDINGS:
            tag += 1
            x, y, hx, hy = turn_box(b, q)
            colliders.append(box_collider(x, y, hx, hy, BUILDING, trigger=True, tag=tag))

    mesh = Mesh()
    cells = 2 * MAP1_HALF // MAP1_CELL
    for j in range(cells):
        for i in range(cells):
            x0, y0 = -MAP1_HALF + i * MAP1_CELL, -MAP1_HALF + j * MAP1_CELL
            x1, y1 = x0 + MAP1_CELL, y0 + MAP1_CELL
            if any(x0 >= h[0] and x1 <= h[2] and y0 >= h[1] and y1 <= h[3] for h in holes):
                continue
            a, b, c, d = mesh.vertex(x0, y0), mesh.vertex(x1, y0), mesh.vertex(x1, y1), mesh.vertex(x0, y1)
            mesh.add(a, b, c)
            mesh.add(a, c, d)
    if not mesh.connected():
        sys.exit("Map1: the navigation mesh falls apart")

    # Railway: a loop of 44 points, counter-clockwise from (36, 0); each Length is the distance to
    # the next point (the last one's to the first) as written.
    rail = []
    for k in range(MAP1_RAIL_POINTS):
        a = 2 * math.pi * k / MAP1_RAIL_POINTS
        rail.append((num(MAP1_RAIL_RADIUS * math.cos(a)), num(MAP1_RAIL_RADIUS * math.sin(a))))
    for x, y in rail:
        if solid_distance(x, y, colliders) <= 2:
            sys.exit(f"Map1: railway point ({x}, {y}) runs into a wall")
    railway = [{"Position": vec(*p), "Length": num(math.dist(p, rail[(k + 1) % len(rail)]))} for k, p in enumerate(rail)]

    def ring_points(count, radius, start_degrees, spread=(0, 2, -2, 4, -4, 6, -6)):
        """`count` points on a circle, each moved outward or inward (in that order of tries) until
        it is on the mesh and clear of walls and blockers."""
        points = []
        for k in range(count):
            a = math.radians(start_degrees + 360.0 * k / count)
            for dr in spread:
                p = (num((radius + dr) * math.cos(a)), num((radius + dr) * math.sin(a)))
                if mesh.contains(p) and solid_distance(*p, colliders) > CLEARANCE + 0.5 and p not in points:
                    points.append(p)
                    break
            else:
                sys.exit(f"Map1: no clear point near radius {radius}, angle {start_degrees + 360.0 * k / count}")
        return points

    spawn = {
        "PlayerPositions": ring_points(24, 50, 0),
        "NPCPositions": ring_points(8, 24, 22.5) + ring_points(6, 44, 30),
        "NPCRotations": [0] * 14,
        "RobotPowerLevel1Positions": ring_points(12, 14, 0) + ring_points(12, 46, 7.5),
        "RobotPowerLevel2Positions": ring_points(4, 30, 0) + ring_points(4, 54, 45),
        "RobotPowerLevel3Positions": ring_points(4, 6, 45),
        "PilotPowerLevel1Positions": ring_points(12, 18, 15) + ring_points(12, 42, 22.5),
        "PilotPowerLevel2Positions": ring_points(4, 30, 45) + ring_points(4, 54, 0),
        "PilotPowerLevel3Positions": ring_points(4, 6, 0),
        "ShieldLevel1Positions": ring_points(8, 26, 0) + ring_points(4, 40, 45),
        "ShieldLevel2Positions": ring_points(4, 48, 22.5),
        "ShieldLevel3Positions": ring_points(2, 10, 90),
    }
    for key, value in spawn.items():
        if key != "NPCRotations":
            check_points("Map1 " + key, value, mesh, colliders)
    # The offline start draws whole-number points in -50..49; the safe-spawn search walks them to
    # the origin, which must stay clear.
    if solid_distance(0, 0, colliders) <= CLEARANCE or not mesh.contains((0, 0)):
        sys.exit("Map1: the origin is not clear")

    write("Map1.json", {
        "path": "Resources/DB/Map1", "type": "Map", "Scene": "Map1",
        "WorldSizeX": MAP1_WORLD, "WorldSizeY": MAP1_WORLD, "GridSize": 8,
        "StaticColliders": colliders,
        "NavMeshes": [mesh.json("Main")],
        "entities": [],
    })
    write("Map1_SpawnPosition.json", {
        "path": "Resources/DB/Map1_SpawnPosition", "type": "SpawnPositionSpec",
        "fields": {k: ([num(r) for r in v] if k == "NPCRotations" else [vec(*p) for p in v]) for k, v in spawn.items()},
    })
    write("Map1_RailwayPosition.json", {
        "path": "Resources/DB/Map1_RailwayPosition", "type": "RailwayPositionSpec",
        "fields": {"PositionDatas": railway},
    })
    return colliders, mesh


# ---- Map_Tutorial: the fenced course of the tutorial

# The course is a chain of convex rooms, each pair joined by one of the six doors: the door's
# line (its centre and its turn, as the tutorial script places it, 5 long) is an edge of both rooms.
# Every other room edge is a wall, 1 thick, on the outside of the edge. The mesh is each room
# fanned into triangles; rooms share the door edges' vertices, so the mesh runs through the doors
# (a door is an entity that blocks while closed).
#   start zone: start (-10, -40), the move target, the robot-power item   door 0   room 1: the
#   pilot-power monster   door 1   corridor   door 2   room 2: the shield monster and its walk
#   target   door 3   corridor   door 4   room 3: the boss and its patrol   door 5   exit
DOORS = [  # centre (raw FP), rotation (raw FP)
    ((570163, -1363148), 154305),
    ((647495, -521011), -137160),
    ((-668467, 144179), -131445),
    ((-763494, 819200), 154305),
    ((271319, 1853358), 154305),
    ((1422131, 3004825), 154305),
]
DOOR_HALF = 2.5
SCRIPT_POINTS = {  # the tutorial script's fixed points, raw FP
    "start": (-655360, -2621440),
    "move target": (229376, -1694105),
    "pilot-power monster": (1114112, -773324),
    "shield monster": (-917504, 655360),
    "boss": (884736, 2392064),
    "shield walk target": (-1179648, 340787),
    "boss patrol end 1": (655360, 2752512),
    "boss patrol end 2": (1310720, 2162688),
}


MONSTER_PLACES = {  # where each monster can be when it falls: (from, to)
    "pilot-power monster": ((17, -11.8), (17, -11.8)),
    "shield monster's walk": ((-14, 10), (-18, 5.2)),
    "boss's pacing line": ((10, 42), (20, 33)),
}
DROP_CLEARANCE = 2
PLAYER_RADIUS = 0.5
DOOR_APPROACH = 3.5  # the tutorial script's door distance


def raw(v):
    return v / 65536.0


def door_frame(d):
    (cx, cy), rotation = DOORS[d]
    c = (raw(cx), raw(cy))
    a = raw(rotation)
    u = (math.cos(a), math.sin(a))
    n = (-u[1], u[0])
    plus = (num(c[0] + DOOR_HALF * u[0]), num(c[1] + DOOR_HALF * u[1]))
    minus = (num(c[0] - DOOR_HALF * u[0]), num(c[1] - DOOR_HALF * u[1]))
    return c, u, n, plus, minus


def make_tutorial():
    f = [door_frame(d) for d in range(6)]
    E = {d: {"+": f[d][3], "-": f[d][4]} for d in range(6)}

    # Room 3 and the exit in door 4's frame, s along its line and t across it toward door 5,
    # which stands (about) straight across, 24.8 away.
    c4, u4, n4 = f[4][0], f[4][1], f[4][2]
    c5 = f[5][0]
    s5 = (c5[0] - c4[0]) * u4[0] + (c5[1] - c4[1]) * u4[1]
    t5 = (c5[0] - c4[0]) * n4[0] + (c5[1] - c4[1]) * n4[1]
    across = 1 if t5 > 0 else -1
    t5 = abs(t5)

    def st(d, s, t):
        c, u, n = f[d][0], f[d][1], f[d][2]
        return (num(c[0] + s * u[0] + across * t * n[0]), num(c[1] + s * u[1] + across * t * n[1]))
    rooms = [
        ("start zone", [(-17, -47), (8, -47), (13.5, -30), E[0]["-"], E[0]["+"], (-3, -19), (-17, -30)]),
        ("room 1", [E[0]["-"], (20, -24), (26, -16), (24, -4), E[1]["-"], E[1]["+"], E[0]["+"]]),
        ("corridor 1", [E[1]["+"], E[1]["-"], E[2]["-"], E[2]["+"]]),
        ("room 2", [E[2]["+"], E[2]["-"], E[3]["-"], E[3]["+"], (-20, 13), (-24, 5), (-19, -2)]),
        ("corridor 2", [E[3]["+"], E[3]["-"], E[4]["-"], E[4]["+"]]),
        ("room 3", [E[4]["+"], st(4, 9, 3), st(4, 9, t5 - 3), E[5]["+"], E[5]["-"], st(4, -12, t5 - 4.8),
                    st(4, -12, 4), E[4]["-"]]),
        ("exit", [E[5]["+"], st(4, s5 + 5, t5 + 3), st(4, s5 + 5, t5 + 7), st(4, s5 - 5, t5 + 7),
                  st(4, s5 - 5, t5 + 3), E[5]["-"]]),
    ]
    door_edges = {frozenset((E[d]["+"], E[d]["-"])) for d in range(6)}

    mesh = Mesh()
    colliders = []
    for name, poly in rooms:
        turns = [cross(poly[k], poly[(k + 1) % len(poly)], poly[(k + 2) % len(poly)]) for k in range(len(poly))]
        if not (all(t > 1e-6 for t in turns) or all(t < -1e-6 for t in turns)):
            sys.exit(f"tutorial: {name} is not convex")
        ids = [mesh.vertex(*p) for p in poly]
        for k in range(1, len(ids) - 1):
            mesh.add(ids[0], ids[k], ids[k + 1])
        gx = sum(p[0] for p in poly) / len(poly)
        gy = sum(p[1] for p in poly) / len(poly)
        for k in range(len(poly)):
            a, b = poly[k], poly[(k + 1) % len(poly)]
            if frozenset((a, b)) in door_edges:
                continue
            length = math.dist(a, b)
            d = ((b[0] - a[0]) / length, (b[1] - a[1]) / length)
            o = (d[1], -d[0])
            mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
            if (mx - gx) * o[0] + (my - gy) * o[1] < 0:
                o = (-o[0], -o[1])
            colliders.append(box_collider(mx + 0.5 * o[0], my + 0.5 * o[1], length / 2, 0.5, WALL,
                                          rotation=math.atan2(d[1], d[0])))
    if not mesh.connected():
        sys.exit("tutorial: the rooms do not join")
    for name, (x, y) in SCRIPT_POINTS.items():
        p = (raw(x), raw(y))
        if not mesh.contains(p) or solid_distance(*p, colliders) <= CLEARANCE:
            sys.exit(f"tutorial: the {name} {p} is not clear on the mesh")
    for d in range(6):
        if not mesh.contains(f[d][0]):
            sys.exit(f"tutorial: door {d} is off the mesh")
    # A monster's drops land around where it falls: the pilot-power monster where it stands, the
    # shield monster on its walk, the boss on its pacing line. Walls stay clear of all of them.
    for name, (a, b) in MONSTER_PLACES.items():
        for k in range(51):
            x, y = a[0] + (b[0] - a[0]) * k / 50, a[1] + (b[1] - a[1]) * k / 50
            if not mesh.contains((x, y)) or solid_distance(x, y, colliders) <= DROP_CLEARANCE:
                sys.exit(f"tutorial: the {name} ({x:.2f}, {y:.2f}) is within {DROP_CLEARANCE} of a wall")
    # A closed door must let a player (radius 0.5) come close enough to its point to count as there.
    with open(os.path.join(DB, "Door.EntityPrototype.json"), encoding="utf-8") as door_file:
        door_shape = json.load(door_file)["components"]["PhysicsCollider2D"]["Shape"]
    if door_shape["Type"] != "Box" or door_shape["Extents"]["Y"] + PLAYER_RADIUS >= DOOR_APPROACH:
        sys.exit(f"tutorial: a door collider keeps players {DOOR_APPROACH} or more from its point")

    spawn = {
        "PlayerPositions": [(-10, -40)],
        "NPCPositions": [(17, -11.8), (-14, 10), (13.5, 36.5)],
        "NPCRotations": [-3.837, -2.302, -3.837],
        "RobotPowerLevel1Positions": [(3.5, -22)],
    }
    for key in ("PlayerPositions", "NPCPositions", "RobotPowerLevel1Positions"):
        check_points("tutorial " + key, spawn[key], mesh, colliders)
    extent = max(max(abs(x), abs(y)) for x, y in mesh.vertices)
    half_x = math.ceil(max(abs(x) for x, _ in mesh.vertices) + 2)
    half_y = math.ceil(max(abs(y) for _, y in mesh.vertices) + 2)
    assert extent < max(half_x, half_y)

    write("Map_Tutorial.json", {
        "path": "Resources/DB/Map_Tutorial", "type": "Map", "Scene": "Tutorial",
        "WorldSizeX": 2 * half_x, "WorldSizeY": 2 * half_y, "GridSize": 8,
        "StaticColliders": colliders,
        "NavMeshes": [mesh.json("Main")],
        "entities": [],
    })
    fields = {"PlayerPositions": [vec(*p) for p in spawn["PlayerPositions"]],
              "NPCPositions": [vec(*p) for p in spawn["NPCPositions"]],
              "NPCRotations": spawn["NPCRotations"],
              "RobotPowerLevel1Positions": [vec(*p) for p in spawn["RobotPowerLevel1Positions"]]}
    for key in ("RobotPowerLevel2Positions", "RobotPowerLevel3Positions", "PilotPowerLevel1Positions",
                "PilotPowerLevel2Positions", "PilotPowerLevel3Positions", "ShieldLevel1Positions",
                "ShieldLevel2Positions", "ShieldLevel3Positions"):
        fields[key] = []
    write("Map_Tutorial_SpawnPosition.json", {
        "path": "Resources/DB/Map_Tutorial_SpawnPosition", "type": "SpawnPositionSpec", "fields": fields,
    })
    return colliders, mesh


if __name__ == "__main__":
    c1, m1 = make_map1()
    c2, m2 = make_tutorial()
    layers = lambda cs: {layer: sum(1 for c in cs if c["Layer"] == layer) for layer in sorted({c["Layer"] for c in cs})}
    print(f"Map1: {len(c1)} static colliders {layers(c1)}, {len(m1.triangles)} triangles")
    print(f"Map_Tutorial: {len(c2)} static colliders {layers(c2)}, {len(m2.triangles)} triangles")
