// Resource ids of the management program, shared by its code and by the
// resource scripts (which read only the #define lines). Each later window
// adds the ids it uses here and its resources to pvrt.rc.
#pragma once

// Frame resource: menu, accelerators, icon and title of the main frame.
#define IDR_MAINFRAME 101

// Dialogs.
#define IDD_PROJECT_WINDOW 188
#define IDD_DELETE_OPTIONS 215

// Toolbars and their strips; hot-image strips.
#define IDR_PROJECT_TOOLBAR 137
#define IDR_MAIN_TOOLBAR 244
#define IDB_MAIN_TOOLBAR_HOT 243
#define IDB_PROJECT_TOOLBAR_HOT 150
#define IDB_PROJECT_TOOLBAR_HOT_MUTED 249

// The program file's own resources.
#define IDB_LOCK_NORMAL 217
#define IDB_LOCK_PUSHED 218
#define IDR_ANIMATION_SCAN 232
#define IDR_ANIMATION_BUILD 233
#define VS_VERSION_INFO 1

// Cursors.
#define IDC_LINK_HAND 255

// Project Window controls.
#define IDC_PREVIEW_PLACE 1082
#define IDC_EDIT_PREVIEW 1083
#define IDC_WAVE_PLACE 1084
#define IDC_HEAD_PLACE 1085
#define IDC_HEAD_LOCK 1102
#define IDC_ANIMATION_LOCK 1103
#define IDC_VOLUME_SLIDER 100

// Delete options controls.
#define IDC_DELETE_KEEP_FILE 1098
#define IDC_DELETE_FILE_TOO 1099
#define IDC_DELETE_DONT_ASK 1100

// Commands.
#define ID_APP_EXIT 57665
#define ID_VIEW_MODE_FIRST 33001
#define ID_VIEW_MODE_LAST 33005
#define ID_ITEM_EDIT 33006
#define ID_ITEM_PROPERTIES 33008
#define ID_VIEW_ARRANGE 33009
#define ID_QUERY 33010
#define ID_ITEM_ADD 33011
#define ID_ITEM_DELETE 33012
#define ID_ITEM_COPY 33013
#define ID_ITEM_RENAME 33014
#define ID_OPTIONS 33037
#define ID_PLAY 33038
#define ID_STOP 33039
#define ID_SPEECH_TEST 33040
#define ID_BLINK_TEST 33041
#define ID_HEAD_MOTION_TEST 33042
#define ID_HEAD_LOCK 33043
#define ID_ANIMATION_LOCK 33044
#define ID_MUTE 33045
#define ID_WEB_SITE 33048

// Strings.
#define IDS_LINK_FAILED 33019
#define IDS_MUTE_OFF_TIP 34003
#define IDS_MUTE_ON_TIP 34004

// The standard file error report (values as in the window core).
#define AFX_IDP_FILE_OPEN 0xF180
#define AFX_IDP_FILE_READ 0xF181
#define AFX_IDP_FILE_EOF 0xF182
#define AFX_IDP_FILE_WRITE 0xF183
#define AFX_IDP_FILE_BADPATH 0xF184

// Show file messages (values as in the engine's MessageSink.h).
#define IDS_PROJECT_BAD_MAGIC 59424
#define IDS_FILE_VERSION_NEWER 59425
#define IDS_PACK_BAD_CHUNK 59426
#define IDS_PACK_BAD_MAGIC 59427

// About box and splash screen.
#define IDD_ABOUTBOX 237
#define IDB_ABOUTBOX 239
#define IDC_ABOUT_LINK1 1179
#define IDC_ABOUT_LINK2 1180
#define IDD_SPLASH 254
#define IDB_SPLASH 253

// The list controls' text for an empty list.
#define IDS_LIST_EMPTY 20009

// Options sheet, file properties and the File Content Window.
#define IDD_OPTION_PROJECT 101
#define IDD_OPTION_DBVIEW 102
#define IDD_OPTION_RECORD 103
#define IDD_FILE_PROPERTIES 186
#define IDD_FILE_CONTENT 187
#define IDI_TREE_ELEMENT 153
#define IDI_TREE_GROUP_CLOSED 154
#define IDI_TREE_GROUP_OPEN 155
#define IDI_TREE_FLAG_OFF 156
#define IDI_TREE_INFO 157
#define IDC_OPTION_PERCENT 1000
#define IDC_OPTION_PERCENT_80 1001
#define IDC_OPTION_PERCENT_60 1002
#define IDC_OPTION_SHOWPATH 1004
#define IDC_OPTION_TNSIZE 1028
#define IDC_OPTION_TNSIZE_96 1029
#define IDC_OPTION_TNSIZE_64 1030
#define IDC_OPTION_LISTMODE 1003
#define IDC_OPTION_AUTOARRANGE 1005
#define IDC_OPTION_BUILDDB 1019
#define IDC_OPTION_DELITEM 1007
#define IDC_OPTION_DELITEM_FILE 1008
#define IDC_OPTION_DELASKBOX 1009
#define IDC_OPTION_DCLK 1010
#define IDC_OPTION_DCLK_PROPERTIES 1011
#define IDC_OPTION_DCLK_PREVIEW 1018
#define IDC_OPTION_TTO_CATEGORY 1012
#define IDC_OPTION_TTO_FILESIZE 1013
#define IDC_OPTION_TTO_FILETIME 1014
#define IDC_OPTION_TTO_TITLE 1015
#define IDC_OPTION_TTO_AUTHOR 1016
#define IDC_OPTION_TTO_COMPANY 1017
#define IDC_PROP_NAME 1077
#define IDC_PROP_FOLDER 1078
#define IDC_PROP_CREATED 1079
#define IDC_PROP_SIZE 1080
#define IDC_PROP_CATEGORY 1177
#define IDC_PROP_AUTHOR 1178
#define IDC_PROP_COMPANY 1179
#define IDC_PROP_TITLE 1180
#define IDC_PROP_KEYWORD 1181
#define IDC_PROP_COMMENT 1182
#define IDC_PROP_EDIT 3
#define IDC_FILE_TREE 1003

// The query dialog, its two pages and the query result pane.
#define IDD_QUERY 194
#define IDD_QUERY_FILE 220
#define IDD_QUERY_CONTENT 221
#define IDD_QUERY_RESULT 222
#define IDC_QUERY_HELP 1093
#define IDC_QUERY_TAB 1105
#define IDC_QUERY_FINDPROJECTS 1110
#define IDC_QUERY_NARROW 1111
#define IDC_QUERY_HDP 1112
#define IDC_QUERY_HAP 1113
#define IDC_QUERY_PVP 1114
#define IDC_QUERY_NAME 1115
#define IDC_QUERY_SIZECMP 1121
#define IDC_QUERY_SIZE 1122
#define IDC_QUERY_DATEKIND 1123
#define IDC_QUERY_DATEFROM 1126
#define IDC_QUERY_DATETO 1127
#define IDC_QUERY_RESULTLIST 1128
#define IDC_QUERY_SIZESPIN 1170
#define IDC_QUERY_KEYWORD 1137
#define IDC_QUERY_COMMENT 1138
#define IDC_QUERY_AUTHOR 1119
#define IDC_QUERY_TITLE 1141
#define IDC_QUERY_COMPANY 1143
#define IDC_QUERY_KEYWORD_OP 1134
#define IDC_QUERY_COMMENT_OP 1136
#define IDC_QUERY_AUTHOR_OP 1139
#define IDC_QUERY_TITLE_OP 1140
#define IDC_QUERY_COMPANY_OP 1142
#define IDC_QUERY_CATEGORY_OP 1144
#define IDC_QUERY_CATEGORY 1145
// Gallery scan, progress and delete dialogs.
#define IDD_SCAN_FOLDER 225
#define IDD_SCAN_PROGRESS 230
#define IDC_SCAN_FOLDER_COMBO 1148
#define IDC_SCAN_FOLDER_BROWSE 1149
#define IDC_SCAN_SUBFOLDERS 1154
#define IDC_SCAN_ANIMATION 1150
#define IDC_SCAN_TASK 1151
#define IDC_SCAN_PATH 1152
#define IDC_SCAN_PROGRESS 1153
#define IDC_SCAN_TASK2 1155
#define IDC_SCAN_PERCENT 1156
// ---- Gallery list pages ------------------------------------------------------
#define IDD_HDP_LIST 191
#define IDD_HAP_LIST 192
#define IDD_PVP_LIST 193
#define IDC_HDP_LIST 1086
#define IDC_HAP_LIST 1087
#define IDC_PVP_LIST 1088
#define IDI_HDP_ITEM 209
#define IDI_HAP_ITEM 210
#define IDI_PVP_ITEM 211
// ---- Gallery pane ------------------------------------------------------------
#define IDD_GALLERY 130
#define IDD_GALLERY_WAIT 229
#define IDC_GALLERY_TABS 1000
#define IDC_GALLERY_WAIT_TEXT 1157
