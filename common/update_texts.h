#pragma once

// The string-table entries 1100 to 1199: the texts of the update windows (the
// update tool's window and the configurator's CAN update window). Each entry:
// its index, its name in code and its built-in English text. The
// configurator's table includes them (configurator/lang/txt_entries.h); the
// update tool, which links nothing of the configurator, reads the same
// entries from the same language files (cantool/ui/tool_texts.h).
#define ORCH_UPDATE_TXT_ENTRIES(X) \
    X(1100, UpdGroupUpdate, " UPDATE ") \
    X(1101, UpdGroupProject, " PROJECT ") \
    X(1102, UpdGroupFirmware, " FIRMWARE ") \
    X(1103, UpdSummaryErased, "No configuration: the area is erased") \
    X(1104, UpdSelectPort, "Select COM Port ") \
    X(1105, UpdSearchPortsHint, "Search COM Port Avaiable") \
    X(1106, UpdConnect, "Connect COMPort") \
    X(1107, UpdDisconnect, "Disconnect COMPort") \
    X(1108, UpdPortStatus, "COM Port status : ") \
    X(1109, UpdCanBaud, "CAN Baudrate") \
    X(1110, UpdSearchDevice, "Search Device") \
    X(1111, UpdSearchResult, "Search Device: ") \
    X(1112, UpdGoToApp, "Go to Application") \
    X(1113, UpdBaudCan, "Baudrate CAN %1") \
    X(1114, UpdSummaryChecksumWrong, "Checksum wrong (stored %1, sum %2): not a valid configuration") \
    X(1115, UpdIdBoard, "ID Board") \
    X(1116, UpdWriteProject, "Write Project") \
    X(1117, UpdReadProject, "Read Project") \
    X(1118, UpdWriteFirmware, "Write Firmware") \
    X(1119, UpdReadAfterWrite, "Read after write") \
    X(1120, UpdProgress, "Progress : ") \
    X(1121, UpdReadProtection, "Read Protection") \
    X(1122, UpdWriteProtection, "Write Protection") \
    X(1123, UpdProtectionLabel, "Protection") \
    X(1124, UpdInitCaption, "INIT :") \
    X(1125, UpdFirmwareCaption, "FIRMWARE :") \
    X(1126, UpdProjectCaption, "PROJECT :") \
    X(1127, UpdWaiting, "Waiting...") \
    X(1128, UpdNotUsed, "Not Used") \
    X(1129, UpdOk, "OK") \
    X(1130, UpdDeviceNotFound, "Device Not Found") \
    X(1131, UpdProtection, "PROTECTION") \
    X(1132, UpdWriteInProgress, "Write in Progress...") \
    X(1133, UpdReadInProgress, "Read in Progress...") \
    X(1134, UpdError, "Error") \
    X(1135, UpdErrorAfterRead, "Error After Read") \
    X(1136, UpdFirmwareNotFound, "File Firmware not found") \
    X(1137, UpdProjectNotFound, "File Project not found") \
    X(1138, UpdSkipped, "Skipped: %1") \
    X(1139, UpdWhyNotRequested, "not requested") \
    X(1140, UpdWhyFileMissing, "a file to write is missing") \
    X(1141, UpdWhyEarlierFailed, "an earlier step failed") \
    X(1142, UpdWhyStopped, "the update was stopped") \
    X(1143, UpdFailed, "Failed: %1") \
    X(1144, UpdStoppedLine, "Stopped") \
    X(1145, UpdDeviceRunsApp, "The device is running its application.") \
    X(1146, UpdDeviceInBoot, "The device is waiting in its bootloader: %1") \
    X(1147, UpdBootHalfImage, "its firmware was not completely written and verified.") \
    X(1148, UpdSummary, "Checksum OK \u00B7 %1 \u00B7 PROFIBUS address %2 \u00B7 %3 receive, %4 transmit frames") \
    X(1149, UpdBootFirmwareOnly, "only the firmware was written; Go to Application or switching it off and on starts it.") \
    X(1150, UpdBootConfigFailed, "its configuration was not written and verified.") \
    X(1151, UpdDeviceUntouched, "Nothing was written to the device.") \
    X(1152, UpdDeviceUnknown, "The line to the device was lost: its state is unknown.") \
    X(1153, UpdStop, "Stop") \
    X(1154, UpdClose, "Close") \
    X(1155, UpdStopQuestion, "Stop after the current block and leave the device in its bootloader?") \
    X(1156, UpdCloseQuestion, "A transfer is running. Stop it and leave the device in its bootloader?") \
    X(1157, UpdPortNotOpen, "the port did not open") \
    X(1158, UpdSearching, "Searching %1 (%2 of %3)…") \
    X(1159, UpdSearchingShort, "Searching...") \
    X(1160, UpdDeviceFound, "Device Found (@ %1)") \
    X(1161, UpdFoundInBoot, "Device found in its bootloader") \
    X(1162, UpdNotFoundManual, "Error! Device Not Found") \
    X(1163, UpdConnectFirst, "Error! Connect ComPort and Search the device before") \
    X(1164, UpdProtectionWrong, "Error! Protection isn't correct") \
    X(1165, UpdConfirmFirmware, "Do you really want to update the firmware?") \
    X(1166, UpdDisconnected, "Disconnect") \
    X(1167, UpdConnected, "COM Port Connected") \
    X(1168, UpdConnectError, "Error!!") \
    X(1169, UpdPortLost, "Port lost") \
    X(1170, UpdUpdateDone, "Update Done") \
    X(1171, UpdErrorWrite, "Error in Write Firmware") \
    X(1172, UpdErrorRead, "Error in Read Firmware") \
    X(1173, UpdErrorAfterReadAt, "Error after read at 0x%1") \
    X(1174, UpdImageNotFound, "Firmware image not found: %1") \
    X(1175, UpdReadingProject, "Reading project...") \
    X(1176, UpdReadProjectError, "Error on Read Project data") \
    X(1177, UpdWriteFirmwareFile, "Write Firmware: %1") \
    X(1178, UpdChooseImage, "Choose the firmware image to write") \
    X(1179, UpdPaceHint, "Pace of the transfers, taken at Connect: Standard (10 ms a line, as the bootloader was built for), Adaptive (follows the device's answers; every block is still checked and read back), or a fixed gap typed in microseconds (0 to 1000000).") \
    X(1180, UpdPaceInvalid, "The pace is Standard, Adaptive or a number of microseconds from 0 to 1000000.") \
    X(1181, UpdPortInUse, "The port is in use by another program: %1") \
    X(1182, UpdPermission, "This user may not open %1. On Linux, serial ports belong to the group \"dialout\": add yourself with%2then log out and in again. Or give the converter a udev rule, e.g. in%3(with your converter's vendor id, from lsusb), then unplug it and plug it in again.") \
    X(1183, UpdImageRefused, "%1: %2 bytes, but its area takes 1 to %3 bytes") \
    X(1184, UpdToolNotStarted, "The CAN update tool could not be started: %1") \
    X(1185, UpdExitStatus, "exit status %1") \
    X(1186, UpdWhyProtection, "the device's protection word was refused") \
    X(1187, UpdWriteProjectOff, "The configuration is written from the configurator: Update Device, with Configuration ticked.") \
    X(1188, UpdReadProjectHint, "Reads the device's configuration and shows its checksum, bit rate, PROFIBUS address and frame counts.") \
    X(1189, UpdFirmwareDiffers, "The firmware read back differs from the image: %1") \
    X(1190, UpdStillRunning, "The update tool is still running; the configurator answers again meanwhile.") \
    X(1191, UpdBack, "Back") \
    X(1192, UpdWriteBoth, "Write Firmware and Configuration") \
    X(1193, UpdWriteConfiguration, "Write Configuration") \
    X(1194, UpdNothingToWrite, "Nothing to write") \
    X(1195, UpdMissingFile, "Error! This file is missing or cannot be read, so nothing was started: %1") \
    X(1196, UpdToolEnded, "The update tool ended: %1") \
    X(1197, UpdShowDetails, "Show the details?") \
    X(1198, UpdWhyImageRefused, "an image is empty or too large for its area: nothing was sent") \
    X(1199, UpdEndedOk, "every requested step ended OK")
