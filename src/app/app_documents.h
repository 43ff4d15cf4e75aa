#pragma once

// Binds the selling screen's printing port: the A4 invoice, the receipt and kitchen entry points
// and the auto-print rules.
void installDocumentOutput();
