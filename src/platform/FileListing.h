#pragma once

class QFileDialog;

namespace ktrf::platform {

// How a file dialog lists a folder: file types and icons told from the names alone (never by
// reading a file), sizes and dates in the run's language, and size and date columns wide
// enough for them. Set before the dialog is shown.
void ListFilesForTheRun(QFileDialog& dialog);

} // namespace ktrf::platform
