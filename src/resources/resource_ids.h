#pragma once
// Identifiers of the installer's own resources.

#define IDI_APP_ICON 1
#define IDR_APP_PAYLOAD 101
#define IDR_APP_ICON_FILE 102
