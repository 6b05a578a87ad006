// Resource and control ids of the framework tests' own templates and strings. They are
// apart from the program's ids so that both resource scripts link into one executable.
#pragma once

// Like the main dialog: an Exit (IDOK) default button, two sorted list boxes, a push
// button; visible, with a window menu and a minimise box.
#define IDD_FW_PROBE            200
// Small boxes of the same size in every placement variant.
#define IDD_FW_SMALL            201  // DIALOG at (0, 0), no placement style
#define IDD_FW_SMALL_EX         202  // DIALOGEX at (0, 0), no placement style
#define IDD_FW_PLACED           203  // DIALOG at (30, 0)
#define IDD_FW_PLACED_EX        204  // DIALOGEX at (0, 20)
#define IDD_FW_CENTER_STYLE     205  // DIALOG at (0, 0) with DS_CENTER
#define IDD_FW_ABSALIGN_EX      206  // DIALOGEX at (0, 0) with DS_ABSALIGN
#define IDD_FW_CENTERMOUSE_EX   207  // DIALOGEX at (0, 0) with DS_CENTERMOUSE
// No template has this id.
#define IDD_FW_MISSING          299

#define IDC_FW_LIST_A           2000
#define IDC_FW_LIST_B           2001
#define IDC_FW_BUTTON           2002

#define IDS_FW_EMPTY            300
#define IDS_FW_255              301  // 255 characters: the first buffer size less one
#define IDS_FW_256              302
// No string has this id.
#define IDS_FW_MISSING          399
