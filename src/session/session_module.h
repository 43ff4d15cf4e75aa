#pragma once

#include "module/module.h"

// The session's records: users, enterprises, shops, roles and the numbering series.
Module sessionModule();
