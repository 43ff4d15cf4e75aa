#pragma once

class QLayout;
class QWidget;

// Empties a layout that is built again, nested layouts included: its widgets hidden at once and deleted once the event
// loop is back (a tap handler among them may still be running), its items deleted.
void clearLayout(QLayout* layout);
// Takes a widget that is built again out of its page at once (a later look-up finds only the new
// one) and deletes it once its events are over; w is left null.
void dropWidget(QWidget*& w);
