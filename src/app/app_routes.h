#pragma once

// Registers the page of every route name the application knows.
void registerAppRoutes();
