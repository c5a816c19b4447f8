#pragma once
// The firmware utility's text lookup: one object for the process, attached to
// ".\res\dfu.oem" (list section "Languages") when it is constructed, before start-up.

#include "monitor/language_file.h"

extern CLanguageFile g_upgradeLanguage;

// Shorthand for g_upgradeLanguage.GetUiText.
CString GetUiText(LPCSTR key, LPCSTR defaultText);
