// Resource ids of Glyphwell.dll. Shared by the resource script and the code; plain #defines so
// that the resource compiler reads this file too.
#pragma once

// Toolbar bitmaps: 16 x 16 and 24 x 24 at 4 bits per pixel, and two 32-bit variants of each size.
#define IDB_TOOLBAR_16_4BPP 101
#define IDB_TOOLBAR_24_4BPP 102
#define IDB_TOOLBAR_16_32BPP 104
#define IDB_TOOLBAR_16_32BPP_ALT 105
#define IDB_TOOLBAR_24_32BPP 107
#define IDB_TOOLBAR_24_32BPP_ALT 108

// Strings.
#define IDS_VERSION 109
#define IDS_REQUIREMENTS 110
#define IDS_UNINSTALL_CONFIRM 111
#define IDS_DISPLAY_NAME 112
#define IDS_SIDE_LEFT 113
#define IDS_SIDE_TOP 114
#define IDS_SIDE_RIGHT 115
#define IDS_SIDE_BOTTOM 116
#define IDS_TARGET_AT_CARET 117
#define IDS_TARGET_BEFORE_CARET 118
#define IDS_TARGET_SELECTED 119
#define IDS_ARRANGE_FROM_LEFT 120
#define IDS_ARRANGE_FROM_TOP 121
#define IDS_FONT_DISPLAY 122
#define IDS_FONT_PRINT 123

// Dialogs and the menu.
#define IDD_CUSTOM_BAR 124
#define IDD_PROPERTIES 125
#define IDR_BAR_CONTEXT_MENU 126

// Custom bar dialog.
#define IDC_VARIANT_LIST 1029
#define ID_BAR_PROPERTIES 40038

// Properties dialog.
#define IDC_BAR_POSITION 1020
#define IDC_TARGET_MODE 1021
#define IDC_LIST_ARRANGE 1022
#define IDC_IMAGE_FONT 1023
#define IDC_FONT_SIZE 1024
#define IDC_FONT_SIZE_SPIN 1025
#define IDC_ASCENDING_HAS_GLYPH 1026
#define IDC_SEQUENCES_PATH 1027
#define IDC_BROWSE 1028
#define IDC_SEPARATOR 1030
