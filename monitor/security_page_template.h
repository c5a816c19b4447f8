#pragma once
// The Security page's dialog template (resource 135).

#include "platform/windowing/dialog_template.h"

skyglass::platform::DialogTemplate SecurityPageTemplate();
