#pragma once
// Drawing and pictures of the platform layer: everything the programs call.

#include "platform/gdi/colors.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/icons.h"
#include "platform/gdi/pictures.h"
#include "platform/gdi/surfaces.h"
