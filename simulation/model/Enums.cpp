#include "simulation/model/Enums.h"
