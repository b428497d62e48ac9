// The images of icon 128 (IDI_MAIN_ICON), largest first.
#pragma once

#include "platform/wnd/Resources.h"

#include <span>

std::span<const IconImage> AgentmonMainIconImages();
