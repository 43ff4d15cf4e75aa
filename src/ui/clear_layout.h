#pragma once

class QLayout;

// Empties a layout that is built again, nested layouts included: its widgets hidden at once and deleted once the event
// loop is back (a tap handler among them may still be running), its items deleted.
void clearLayout(QLayout* layout);
