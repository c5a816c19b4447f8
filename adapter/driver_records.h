#pragma once
// Every driver record and code, for callers that use several.

#include "adapter/bss_list_record.h"
#include "adapter/device_config_record.h"
#include "adapter/driver_codes.h"
#include "adapter/statistics_record.h"
#include "adapter/upgrade_status_record.h"
#include "adapter/version_record.h"
#include "adapter/wep_record.h"
