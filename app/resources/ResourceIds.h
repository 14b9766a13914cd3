#pragma once
// Resource identifiers shared by Lumigrab.rc and the code that loads the resources.
// Kept free of other includes so the resource compiler can read it too.

// The application icon; the lowest icon id is the one the shell shows.
#define MAINICON 1

// JPEG pictures (RCDATA), decoded when their window is created.
#define IDR_LOGO    101  // logo panel: product logo, 119 x 33
#define IDR_EMBLEM  102  // logo panel: small emblem, 23 x 15

// Model indicator pictures, 40 x 50 (TI-92 58 x 45): coloured (_N) and dimmed (_D).
#define IDR_TI82_N  111
#define IDR_TI82_D  112
#define IDR_TI83_N  113  // TI-83 and TI-83 Plus
#define IDR_TI83_D  114
#define IDR_TI85_N  115
#define IDR_TI85_D  116
#define IDR_TI86_N  117
#define IDR_TI86_D  118
#define IDR_TI89_N  119
#define IDR_TI89_D  120
#define IDR_TI92_N  121  // TI-92 and TI-92 Plus
#define IDR_TI92_D  122
