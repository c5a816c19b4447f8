/*
 * Turns the texts for the signal and link quality scales into nonzero bytes, with key and default
 * chosen by radio type.
 */
#include "monitor/link_scale.h"

#include <cstdlib>

#include "adapter/driver_codes.h"

BYTE ScaleFromText(LPCSTR text) {
    const long number = text ? std::strtol(text, nullptr, 10) : 0;
    // "300" becomes 44; "256" becomes 0 and is then raised to 1, as are null and text without a
    // leading number.
    const BYTE scale = static_cast<BYTE>(static_cast<unsigned long>(number) & 0xFFu);
    return scale == 0 ? BYTE{1} : scale;
}

BYTE SignalScaleFor(const CLanguageFile& texts, BYTE radioType) {
    return ScaleFromText(IsRfmdRadio(radioType) ? texts.GetUiText("MaxRssiRFMD", "100")
                                                : texts.GetUiText("MaxRssi", "40"));
}

BYTE LinkQualityScaleFor(const CLanguageFile& texts, BYTE radioType) {
    return ScaleFromText(IsRfmdRadio(radioType) ? texts.GetUiText("MaxLinkQualityRFMD", "100")
                                                : texts.GetUiText("MaxLinkQuality", "40"));
}
