// The bare dialog's one resource.
#pragma once

#define IDD_BARE_DIALOG 1
