#pragma once

#include "module/module.h"

// The catalogue's products, categories, storefront copies and digital keys, and their pictures.
Module catalogueModule();
