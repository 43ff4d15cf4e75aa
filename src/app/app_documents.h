#pragma once

// Binds the selling screen's document port to the A4 invoice. The printing area's receipt and
// kitchen entry points join the same services when they come.
void installDocumentOutput();
