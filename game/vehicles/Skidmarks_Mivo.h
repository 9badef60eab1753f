// The scene's skid-mark renderer for suspension wheels (WheelSkidmarks finds
// it by this name); the behaviour is SkidmarkRing's.
#pragma once

#include "game/vehicles/SkidmarkRing.h"

class Skidmarks_Mivo : public eng::ComponentT<Skidmarks_Mivo, SkidmarkRing> {};
