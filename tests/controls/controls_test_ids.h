// Ids of the control tests' own dialog template.
#pragma once

#define IDD_CONTROLS_TEST 300

#define IDC_TEST_PUSH 401
#define IDC_TEST_FLAT 402
#define IDC_TEST_CHECK 403
#define IDC_TEST_CHECK_PUSHLIKE 404
#define IDC_TEST_RADIO1 405
#define IDC_TEST_RADIO2 406
#define IDC_TEST_RADIO3 407
#define IDC_TEST_AFTER_GROUP 408
#define IDC_TEST_LINK 410
#define IDC_TEST_NOTIFY_LINK 411
#define IDC_TEST_EMPTY_LINK 412
