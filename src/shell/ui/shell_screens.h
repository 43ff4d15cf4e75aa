#pragma once

#include "shell/screens_face.h"

// The shell's own entries: the modules to come, each on its placeholder page (registered after
// the areas' own routes, it takes only the routes no area opens), and the sign-out.
ScreensFace shellScreens();
