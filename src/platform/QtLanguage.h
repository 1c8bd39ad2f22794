#pragma once

namespace ktrf::platform {

enum class QtLanguage { Chinese, English };

// Qt's own texts (the standard buttons of a message box, the file dialogs) in the run's
// language. Chinese loads Qt's Chinese translation from Qt's translations folder; English
// keeps Qt's own texts. The language's locale (zh_CN, en_US) becomes the default locale, for
// the dates and file type names Qt shows. A later call replaces what an earlier one installed.
// False when the translation could not be loaded: Qt's texts then stay English.
bool UseQtLanguage(QtLanguage language);

} // namespace ktrf::platform
