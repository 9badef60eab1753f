// The scene's skid-mark renderer for the trucks' wheels (WheelSkid finds it
// by this name); the behaviour is SkidmarkRing's.
#pragma once

#include "game/vehicles/SkidmarkRing.h"

class Skidmarks : public eng::ComponentT<Skidmarks, SkidmarkRing> {};
