#pragma once

#include "shell/screens_face.h"

// The shell's own drawer entries for modules whose areas register the pages (HR, real estate,
// trucks, coupons, inventories, the storefront hub), and the sign-out.
ScreensFace shellScreens();
