/*
 * Gives the date this source was last compiled, as static text.
 */
#include "monitor/build_date.h"

const char* ProgramBuildDateText() {
    return __DATE__;
}
