/*
 * Defines the process-wide language object and forwards each lookup to it.
 */
#include "fwupgrade/upgrade_language.h"

CLanguageFile g_upgradeLanguage(kFirmwareLanguageFile, kLanguageListSection);

CString GetUiText(LPCSTR key, LPCSTR defaultText) {
    return g_upgradeLanguage.GetUiText(key, defaultText);
}
