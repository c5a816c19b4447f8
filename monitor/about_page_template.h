#pragma once
// The About page's dialog template (resource 141).

#include "platform/windowing/dialog_template.h"

skyglass::platform::DialogTemplate AboutPageTemplate();
