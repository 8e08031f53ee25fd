/*
 * Derives the positions of the kit's fields from the _globals_ record itself.
 */
#include "simulation/model/Globals.h"

namespace Sim {

simkit::GlobalsLayout GlobalsLayoutOf() { return simkit::GlobalsLayoutFor<_globals_>(); }

}  // namespace Sim
