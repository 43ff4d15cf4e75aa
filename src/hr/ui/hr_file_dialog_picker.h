#pragma once

#include <memory>

class FilePicker;

// The desktop's file dialog behind the picker seam, for the HR screens until the view kit's
// own is wired in its place.
std::shared_ptr<FilePicker> hrFileDialogPicker();
