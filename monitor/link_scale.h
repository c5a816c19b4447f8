#pragma once
// The full scales of signal strength and link quality, from the text lookup.

#include "monitor/language_file.h"
#include "platform/win32/win32_types.h"

// The decimal number at the start of `text` kept in 8 bits (the number modulo 256), as
// the scales are held; a result of 0 is held at 1, so a percentage never divides by zero.
BYTE ScaleFromText(LPCSTR text);

// The signal strength scale of `radioType`: "MaxRssiRFMD" (default "100") for the radios
// of IsRfmdRadio, else "MaxRssi" (default "40").
BYTE SignalScaleFor(const CLanguageFile& texts, BYTE radioType);
// The link quality scale: "MaxLinkQualityRFMD" (default "100") or "MaxLinkQuality"
// (default "40") by the same rule.
BYTE LinkQualityScaleFor(const CLanguageFile& texts, BYTE radioType);
