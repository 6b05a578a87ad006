// Every resource, control and command id of the program.
#pragma once

#define IDD_ABOUTBOX        100
#define IDS_ABOUTBOX        101
#define IDD_MAIN_DIALOG     102
#define IDR_MAINFRAME       128

#define IDC_OPEN_LIST       1000
#define IDC_BLOCKED_LIST    1001
#define IDC_ABOUT           1003

#ifndef IDC_STATIC
#define IDC_STATIC          (-1)
#endif

// Window-menu command of the About item; the platform keeps the low four bits of
// system command ids for itself, so it must be a multiple of 16 below 0xF000.
#define IDM_ABOUTBOX        0x0010

// The main dialog's caption. The open-window scan skips this exact title, so the dialog
// (and any other copy of the program) never lists itself: the two must stay the same text.
#define VINDREL_CAPTION     "Vindrel"
