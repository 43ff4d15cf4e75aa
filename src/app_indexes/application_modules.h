#pragma once

#include "module/module.h"

#include <vector>

// Every area's data face, in area order: the one list the application, the stand-alone back end
// and the shared server read their indexes, access rules, write rights and storage folders
// from. A new area adds its module here.
const std::vector<Module>& applicationModules();
