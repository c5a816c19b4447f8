#pragma once
// The Site Survey page's dialog template (resource 134).

#include "platform/windowing/dialog_template.h"

skyglass::platform::DialogTemplate SiteSurveyPageTemplate();
