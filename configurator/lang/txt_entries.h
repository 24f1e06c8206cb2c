#pragma once
#include "common/update_texts.h"

// Every entry of the string table that holds an English text by default: its
// index, its name in code (Txt::Name, txt.h) and the built-in English text
// (lang_defaults.cpp). Every index not listed holds a single blank.
#define ORCH_TXT_ENTRIES(X) \
    X(0, Begin, "Begin") \
    X(1, Step1, "Step 1") \
    X(2, Step2, "Step 2") \
    X(3, Step3, "Step 3") \
    X(4, Step4, "Step 4") \
    X(5, Step5, "Step 5") \
    X(6, Step6, "Step 6") \
    X(7, Step7, "Step 7") \
    X(8, Step8, "Step 8") \
    X(9, NoConfigurationOpened, "None Configuration Opened ") \
    X(10, UseStep1ToOpenOrCreate, "Use Step1 to open or create new configuration") \
    X(11, OpenedConfiguration, "Opened Configuration of the Converter : ") \
    X(12, NewConfiguration, "New Configuration") \
    X(13, OpenConfiguration, "Open Configuration") \
    X(14, SetCommunication, "Set Communication") \
    X(15, UpdateDevice, "Update Device") \
    X(16, InformationHint, "Information") \
    X(17, OptionsHint, "Options") \
    X(18, CloseConfiguratorHint, "Close Configurator") \
    X(19, ProjectNotValid, "Project not valid") \
    X(20, NewVersionAvailable, "New Version Available. Click Here for more Details") \
    X(21, ReceiveFrames, "Receive Frames") \
    X(22, TransmitFrames, "Transmit Frames") \
    X(23, ProfibusGsd, "PROFIBUS GSD") \
    X(24, NewConfigurationHint, "Create a new configuration for the device") \
    X(25, OpenConfigurationHint, "Open an exists configuration") \
    X(26, SetCommunicationHint, "Set the main parameters of Protocols") \
    X(27, ReceiveFramesHint, "Insert the list of NMEA 2000 Receive frames to acquire") \
    X(28, TransmitFramesHint, "Insert the list of NMEA 2000 Transmit Frames to send") \
    X(29, ProfibusGsdHint, "Create the relevant PROFIBUS GSD file to the configuration") \
    X(30, UpdateDeviceHint, "Update the actual Firmware and/or Configuration in the device") \
    X(31, DataMap, "Data Map") \
    X(32, DataMapHint, "Show where each value of the configuration lies in the PROFIBUS data") \
    X(100, NewConfCaption, "Create New Configuration") \
    X(101, NewConfDescription, "Create New Configuration") \
    X(102, NewConfNameLabel, "Name of the new Configuration") \
    X(103, NewConfOk, "OK") \
    X(104, NewConfCancel, "Cancel") \
    X(105, NewConfNameNotValid, "Error! Name project is not valid") \
    X(106, NewConfNameExists, "Error! Name project is not valid because directory already exists") \
    X(107, NewConfNameEmpty, "Error! Name Project is not valid") \
    X(108, NewConfNameHint, "Insert here the name of new configuration") \
    X(109, NewConfOkHint, "Confirm the Name of new Configuration") \
    X(110, NewConfCancelHint, "Cancel the New Configuration") \
    X(111, NameRefusedCharacter, "A name cannot contain '%1'") \
    X(112, NameRefusedControl, "A name cannot contain control characters") \
    X(113, NameRefusedLeadingDot, "A name cannot start with '.'") \
    X(114, NameRefusedTrailingBlank, "A name cannot end with a blank") \
    X(115, NameRefusedTrailingDot, "A name cannot end with '.'") \
    X(116, NameRefusedDevice, "A name cannot be '%1': Windows keeps that name for a device") \
    X(117, NameRefusedDots, "A name cannot be '.' or '..'") \
    X(118, NameRefusedNotCreated, "The folder of the project cannot be created") \
    X(200, OpenConfCaption, "Open Configuration") \
    X(201, OpenConfDescription, "Open an Existing Configuration") \
    X(202, OpenConfListLabel, "List of Avaliable Configurations") \
    X(203, OpenConfOk, "OK") \
    X(204, OpenConfCancel, "Cancel") \
    X(205, OpenConfListHint, "Select from this list the configuration to open") \
    X(206, OpenConfOkHint, "Open the Selected Configuration") \
    X(207, OpenConfCancelHint, "Cancel open of Configuration") \
    X(300, OptionsCaption, "Software Options") \
    X(301, OptionsDescription, "Software Options") \
    X(302, OptionsLanguageTab, "Language") \
    X(303, OptionsConnectionTab, "Connection Options") \
    X(304, OptionsSelectedLanguage, "Selected Language : ") \
    X(305, OptionsPage, "Page ") \
    X(306, OptionsPageOf, " / ") \
    X(307, OptionsPrevious, "Previous") \
    X(308, OptionsNext, "Next") \
    X(309, OptionsEnableInternet, "Enable Internet Connection") \
    X(310, OptionsCheckUpdateAtStart, "Check Software Update at Start of Program") \
    X(311, OptionsCheckUpdate, "Check Available Update") \
    X(312, OptionsOk, "OK") \
    X(313, OptionsCancel, "Cancel") \
    X(314, OptionsNewVersionAvailable, "New Version Available. Click Here for more Details") \
    X(315, OptionsNoUpdate, "No Update Available") \
    X(316, OptionsChangeLanguageFrom, "Do you want to change the Language from ") \
    X(317, OptionsChangeLanguageTo, " to ") \
    X(318, OptionsChangeLanguageEnd, "?") \
    X(319, OptionsSoftwareTab, "Software Settings") \
    X(320, OptionsJumpWithEnter, "Jump into next field in the tables by pressing the Enter Key") \
    X(321, OptionsAutoSizeColumns, "Enable Auto Size of Table Columns by Double Click") \
    X(400, ParGenCaption, "Set Communication") \
    X(401, ParGenDescription, "Set Communication Setting") \
    X(402, ParGenOk, "OK") \
    X(403, ParGenCancel, "Cancel") \
    X(404, ParGenNmea2000Group, " NMEA 2000 ") \
    X(405, ParGenNmea2000Baud, "Baudrate") \
    X(406, ParGenTimeout, "TimeOut Data (s)") \
    X(407, ParGenPeerToPeer, "Enable Peer to Peer") \
    X(408, ParGenNmea2000Id, "ID Device") \
    X(409, ParGenProfibusGroup, " PROFIBUS Slave ") \
    X(410, ParGenProfibusId, "ID Device") \
    X(411, ParGenProfibusBaud, "Baudrate") \
    X(412, ParGenModulePerFrame, "Module for each NMEA 2000 Frame") \
    X(413, ParGenTimeoutRange, "Error NMEA 2000!! TimeOut must be between 0 and 100000s") \
    X(414, ParGenProfibusIdRange, "Error PROFIBUS Slave!! ID Device must be between 1 and 125") \
    X(415, ParGenNmea2000IdRange, "Error NMEA 2000!! ID Device must be between 0 and 239") \
    X(416, ParGenExitWithoutSaving, "Do you want to exit without saving changes?") \
    X(417, ParGenNmea2000BaudHint, "Select Baudrate for NMEA 2000. Usually fixed to 250Kbit/s") \
    X(418, ParGenTimeoutHint, "Insert the TimeOut of data arrived to the device. Expressed in seconds") \
    X(419, ParGenPeerToPeerHint, "Enable/Disable the Peer to Peer Connection") \
    X(420, ParGenNmea2000IdHint, "Insert the ID Device of NMEA 2000 side") \
    X(421, ParGenProfibusIdHint, "Insert the ID Device of PROFIBUS Slave side") \
    X(422, ParGenProfibusBaudHint, "Select Baudrate for PROFIBUS") \
    X(423, ParGenModulePerFrameHint, "Enable/Disable map each NMEA 2000 Frame in a module PROFIBUS") \
    X(424, ParGenCollapse, "Collapse") \
    X(425, ParGenExpand, "Expand") \
    X(426, ParGenOkHint, "Confirm and Save the current configuration") \
    X(427, ParGenCancelHint, "Exit and Discard the current configuration") \
    X(500, ReceiveCaption, "Receive NMEA 2000 Frames") \
    X(501, ReceiveDescription, "Receive NMEA 2000 Frames") \
    X(502, ReceiveOk, "OK") \
    X(503, ReceiveCancel, "Cancel") \
    X(504, ReceiveDeleteRow, "Delete Row") \
    X(505, ReceiveInsertRow, "Insert Row") \
    X(506, ReceiveRowNumberHeader, "N°") \
    X(507, ReceivePgnHeader, "PGN") \
    X(508, ReceiveSourceAddressHeader, "Source Address") \
    X(509, ReceiveTransportProtocolHeader, "Transport Protocol") \
    X(510, ReceiveFastPacketHeader, "Fast Packet") \
    X(511, ReceiveStartByteHeader, "Start Byte") \
    X(512, ReceiveNumBytesHeader, "Num Bytes") \
    X(513, ReceiveCancelDataHeader, "Cancel Data") \
    X(514, ReceiveOnRequestHeader, "On Request") \
    X(515, ReceiveTimeHeader, "Time(ms)") \
    X(516, ReceiveMnemonicHeader, "Mnemonic") \
    X(517, ReceiveErrorInRow, "Error in row ") \
    X(518, ReceivePgnRange, "!! PGN must be between 0x00000 and 0x1FFFF") \
    X(519, ReceiveSourceAddressRange, "!! Source Address must be between 0 and 255") \
    X(520, ReceiveStartByteRange, "!! Start Byte must be between 0 and 1785") \
    X(521, ReceiveNumBytesRange, "!! Start Byte plus Number Bytes must be between 0 and 1785") \
    X(522, ReceiveProfibusBytesRange, "!! The Configuration use more of 244 bytes") \
    X(523, ReceiveTimeRange, "!! Time(ms) must be between 0 and 10000000") \
    X(524, ReceiveDeleteRowQuestion, "Are you sure to delete the Row number ") \
    X(525, ReceiveCopyRow, "Copy Row") \
    X(526, ReceivePasteRow, "Paste Row") \
    X(527, ReceivePgnHint, "Insert the PGN of NMEA 2000 frame with Data Page (from 0x00000 to 0x1FFFF)") \
    X(528, ReceiveSourceAddressHint, "Insert the Source Address of NMEA 2000 frame (from 0 to 255)") \
    X(529, ReceiveTransportProtocolHint, "Enable/Disable the possibility to receive NMEA 2000 frame with Transport Protocol") \
    X(530, ReceiveFastPacketHint, "Enable/Disable the possibility to receive NMEA 2000 frame with Fast Packet Protocol") \
    X(531, ReceiveStartByteHint, "Insert the position of first byte to save in PROFIBUS") \
    X(532, ReceiveNumBytesHint, "Insert the Number of Byte to save in PROFIBUS") \
    X(533, ReceiveCancelDataHint, "Enable/Disable the possibility to erase the data if TimeOut elapsed from the NMEA 2000 Frame ") \
    X(534, ReceiveOnRequestHint, "Enable/Disable the possibility to send the NMEA 2000 remote request frames") \
    X(535, ReceiveTimeHint, "Insert the Time in milliseconds between two remote request frames") \
    X(536, ReceiveMnemonicHint, "Insert a description of NMEA 2000 frame") \
    X(537, ReceiveOkHint, "Confirm and save the Receive NMEA 2000 Frames List") \
    X(538, ReceiveCancelHint, "Exit without save the Receive NMEA 2000 Frames List") \
    X(539, ReceiveDeleteRowHint, "Delete the selected Row in the table") \
    X(540, ReceiveInsertRowHint, "Insert a Row in the Table") \
    X(541, ReceiveCopyRowHint, "Copy all Fields of the Selected Row") \
    X(542, ReceivePasteRowHint, "Paste the Copied Fields in the Selected Row") \
    X(600, TransmitCaption, "Transmit NMEA 2000 Frames") \
    X(601, TransmitDescription, "Transmit NMEA 2000 Frames") \
    X(602, TransmitOk, "OK") \
    X(603, TransmitCancel, "Cancel") \
    X(604, TransmitDeleteRow, "Delete Row") \
    X(605, TransmitInsertRow, "Insert Row") \
    X(606, TransmitRowNumberHeader, "N°") \
    X(607, TransmitPriorityHeader, "Priority") \
    X(608, TransmitPgnHeader, "PGN") \
    X(609, TransmitSourceAddressHeader, "Source Address") \
    X(610, TransmitOnRequestHeader, "On Request") \
    X(611, TransmitDataChangeHeader, "Data Change") \
    X(612, TransmitOnTimerHeader, "On Timer") \
    X(613, TransmitTimeHeader, "Time(ms)") \
    X(614, TransmitMnemonicHeader, "Mnemonic") \
    X(615, TransmitErrorInRow, "Error in row ") \
    X(616, TransmitPriorityRange, "!! Priority must be between 0 and 7") \
    X(617, TransmitPgnRange, "!! PGN must be between 0x00000 and 0x1FFFF") \
    X(618, TransmitSourceAddressRange, "!! Source Address must be between 0 and 255") \
    X(619, TransmitTimeRange, "!! Time(ms) must be between 0 and 10000000ms") \
    X(620, TransmitDeleteRowQuestion, "Are you sure to delete the Row number ") \
    X(621, TransmitCopyRow, "Copy Row") \
    X(622, TransmitPasteRow, "Paste Row") \
    X(623, TransmitPriorityHint, "Insert the Priority of NMEA 2000 frame with Data Page (from 0 to 7)") \
    X(624, TransmitPgnHint, "Insert the PGN of NMEA 2000 frame with Data Page (from 0x00000 to 0x1FFFF)") \
    X(625, TransmitSourceAddressHint, "Insert the Source Address of NMEA 2000 frame (from 0 to 255)") \
    X(626, TransmitOnRequestHint, "Enable/Disable the possibility to send NMEA 2000 frame when arrive the Remote Request Frame") \
    X(627, TransmitDataChangeHint, "Enable/Disable the possibility to send NMEA 2000 frame when at least one byte change") \
    X(628, TransmitOnTimerHint, "Enable/Disable the possibility to send NMEA 2000 frame when the Time is elapsed") \
    X(629, TransmitTimeHint, "Insert the Time in milliseconds between two NMEA 2000 frame send") \
    X(630, TransmitMnemonicHint, "Insert a description of NMEA 2000 frame") \
    X(631, TransmitOkHint, "Confirm and save the Transmit NMEA 2000 Frames List") \
    X(632, TransmitCancelHint, "Exit without save the Transmit NMEA 2000 Frames List") \
    X(633, TransmitDeleteRowHint, "Delete the selected Row in the table") \
    X(634, TransmitInsertRowHint, "Insert a Row in the Table") \
    X(635, TransmitCopyRowHint, "Copy all Fields of the Selected Row") \
    X(636, TransmitPasteRowHint, "Paste the Copied Fields in the Selected Row") \
    X(700, DataMapCaption, "PROFIBUS Data Map") \
    X(701, DataMapDescription, "PROFIBUS Data Map of the Configuration") \
    X(702, DataMapClose, "Close") \
    X(703, DataMapReport, "Report") \
    X(704, DataMapInputTitle, "PROFIBUS input data (NMEA 2000 frames received)") \
    X(705, DataMapOutputTitle, "PROFIBUS output data (NMEA 2000 frames transmitted)") \
    X(706, DataMapProfibusByte, "PROFIBUS byte %1") \
    X(707, DataMapRowPgn, "row %1, PGN %2") \
    X(708, DataMapNmeaBits, "NMEA 2000 byte %1, bits %2-%3") \
    X(709, DataMapField, "field: %1") \
    X(710, DataMapResolution, "resolution %1") \
    X(711, DataMapUnit, "unit %1") \
    X(712, DataMapSigned, "signed") \
    X(713, DataMapUnsigned, "unsigned") \
    X(714, DataMapNotUsed, "not used") \
    X(715, DataMapLimit, "limit of 244 bytes") \
    X(716, DataMapGsdModule, "GSD module %1: %2 bytes") \
    X(717, DataMapCloseHint, "Close the PROFIBUS Data Map") \
    X(718, DataMapReportHint, "Write the commissioning report of the configuration (HTML and CSV)") \
    X(719, DataMapReportFilter, "Commissioning report (*.html)") \
    X(720, DataMapNotCompiled, "Error! The configuration cannot be compiled: ") \
    X(721, DataMapReportNotWritten, "Error! The report cannot be written: ") \
    X(722, DataMapPastLimit, "past the limit of 244 bytes") \
    X(800, PgnNotInDatabase, "not in the PGN database") \
    X(801, PgnTypeSingle, "single frame") \
    X(802, PgnTypeFast, "fast packet") \
    X(803, PgnTypeIso, "multi-packet (ISO transport protocol)") \
    X(804, PgnTypeMixed, "single frame or multi-packet") \
    X(805, PgnLengthBytes, "%1 bytes") \
    X(806, PgnLengthVariable, "variable length") \
    X(807, PgnUnavailable, "PGN names are unavailable: %1") \
    X(808, PgnSeveral, "%1 definitions:") \
    X(809, PgnAdvicePrefix, "advice: ") \
    X(810, PgnAdviceFastAlone, "row %1: %2 is a fast-packet PGN, but neither Fast Packet nor Transport Protocol is ticked: only the first frame of each message would reach PROFIBUS, and its first byte is a frame counter, not data") \
    X(811, PgnAdviceSingleMulti, "row %1: %2 is a single-frame PGN, but Fast Packet or Transport Protocol is ticked") \
    X(812, PgnAdvicePastLength, "row %1: Start Byte + Num Bytes reaches byte %2, past the %3-byte length of %4") \
    X(813, PgnAdviceTransmitFast, "row %1: %2 is a fast-packet PGN, but the converter sends its 8 bytes as one frame") \
    X(814, PgnAdviceDuplicate, "row %1: %2 with source address %3 is already in row %4") \
    X(900, TableRowInUse, "Row Already used. Do you want to overwrite the values?") \
    X(901, TableCopyWrongWidth, "Error in the Copy values!!! Copy a valid row before Paste it") \
    X(902, TableNothingCopied, "Error!!! Copy a valid row before Paste it") \
    X(903, TableRowsAfterList, "Rows after row %1 are not part of the list and will be discarded. Continue?") \
    X(1000, BootCanCaption, "Update Device by CAN Bus") \
    X(1001, BootCanDescription, "Update Device Using the CAN Bus") \
    X(1002, BootCanPortListHint, "Update COM Ports List") \
    X(1003, BootCanPortLabel, "Select the COM port of USB to CAN Converter") \
    X(1004, BootCanBaudLabel, "Select the BaudRate of CAN ") \
    X(1005, BootCanBaudSearch, "Search Baudrate") \
    X(1006, BootCanBaud5000, "5000") \
    X(1007, BootCanBaud10000, "10000") \
    X(1008, BootCanBaud20000, "20000") \
    X(1009, BootCanBaud50000, "50000") \
    X(1010, BootCanBaud62500, "62500") \
    X(1011, BootCanBaud100000, "100000") \
    X(1012, BootCanBaud125000, "125000") \
    X(1013, BootCanBaud250000, "250000") \
    X(1014, BootCanBaud500000, "500000") \
    X(1015, BootCanBaud800000, "800000") \
    X(1016, BootCanBaud1000000, "1000000") \
    X(1017, BootCanOptionsLabel, "Update Device Options") \
    X(1018, BootCanFirmware, "Firmware") \
    X(1019, BootCanReadFirmware, "Read Firmware After Write") \
    X(1020, BootCanConfiguration, "Configuration") \
    X(1021, BootCanReadConfiguration, "Read Configuration After Write") \
    X(1022, BootCanCancel, "Cancel") \
    X(1023, BootCanNext, "Next") \
    X(1024, BootCanUpdate, "Execute Update Firmware") \
    X(1025, BootCanNoPort, "Error! Select the COM port to use for the Update") \
    X(1026, BootCanPaceLabel, "Pace") \
    X(1027, BootCanPaceStandard, "Standard") \
    X(1028, BootCanPaceAdaptive, "Adaptive") \
    X(1029, BootCanPaceHint, "Pace of the transfers: Standard is the 10 ms a line the bootloader was built for, Adaptive " \
                             "follows the device's answers; or type a fixed gap in microseconds (0 to 1000000).") \
    X(1030, BootCanPaceInvalid, "Error! The pace is Standard, Adaptive or a number of microseconds from 0 to 1000000") \
    ORCH_UPDATE_TXT_ENTRIES(X) \
    X(1280, BusLogCaption, "Bus Log") \
    X(1281, BusLogDescription, "What is on the NMEA 2000 bus, from a recorded log") \
    X(1282, BusLogOpen, "Open Log...") \
    X(1283, BusLogOpenHint, "Open recorded bus logs: candump -l, candump, canboat plain text or Yacht Devices raw") \
    X(1284, BusLogOkHint, "Add the ticked rows after the Receive NMEA 2000 Frames list") \
    X(1285, BusLogHeaders, "Add|PGN|Name|Source|NAME|Type|Length|Count|Hz|canboat Hz|First|Last|Incomplete") \
    X(1286, BusLogDecodedTitle, "Last messages of the chosen row") \
    X(1287, BusLogLinesTitle, "Lines that are not frames") \
    X(1288, BusLogInList, "in the list") \
    X(1289, BusLogScanFailed, "The log cannot be read: %1") \
    X(1290, BusLogSummary, "%1 frames, %2 messages in %3 rows, %4 incomplete fast-packet messages, %5 lines not frames") \
    X(1291, BusLogNotNmea2000, "%1 frames with 11-bit identifiers or the extended data page: not NMEA 2000, not decoded") \
    X(1292, BusLogErrorFrames, "%1 error frames: a bus at another bit rate, or a wiring fault") \
    X(1293, BusLogFileFilter, "Bus logs (*.log *.txt *.csv *.raw *.dump);;All files (*)") \
    X(1294, BusLogAddFromLog, "Add from bus log\u2026") \
    X(1295, BusLogAddFromLogHint, "Add receive rows for what a recorded NMEA 2000 bus log holds") \
    X(1296, BusLogNoRoom, "The receive list has room for %1 more rows, not %2") \
    X(1297, BusLogListGap, "Row %1 has a blank PGN with rows below it: end the list there before adding rows") \
    X(1298, BusLogReading, "Reading %1") \
    X(1200, AboutCaption, "About...") \
    X(1201, AboutProduct, "Software Orchestor ") \
    X(1202, AboutSoftwareCode, "Software Code : ") \
    X(1203, AboutVersion, "Version :") \
    X(1204, AboutDocumentCode, "Document Code :") \
    X(1205, AboutWorkspace, "Workspace : ") \
    X(1206, AboutOk, "OK") \
    X(1207, BoxErrorTitle, "Error") \
    X(1208, BoxInformationTitle, "Information") \
    X(1209, BoxQuestionTitle, "Confirm") \
    X(1210, MainWindowTitle, "Vantrel - Configurator SW40918 - NMEA 2000 / PROFIBUS Slave ") \
    X(1211, MainWindowSubtitle, "NMEA 2000 / PROFIBUS Slave - Converter") \
    X(1212, AutoBaudrate, "Auto Baudrate") \
    X(1213, SettingsDamaged, "The settings file could not be read, so the program starts with the default settings. They replace the file when the program closes.") \
    X(1214, SettingsNotSaved, "The settings could not be saved to \"%1\": %2") \
    X(1215, DamagedFile, "\"%1\" is not a valid XML file: %2 (line %3, column %4)") \
    X(1216, DamagedFileKept, "OK keeps a copy of this file as \"%1\" before replacing it.") \
    X(1217, UnreadableFile, "\"%1\" cannot be read: %2") \
    X(1218, FrameListDiscard, "Do you want to exit without saving changes?") \
    X(1219, SingleFrameIgnored, "ignored for a single-frame PGN: tick %1 or %2 to use it") \
    X(1220, AdviceSummary, "%1 advice: rows %2") \
    X(1221, PasteRefused, "Not pasted:") \
    X(1222, PasteColumnsBeyond, "%1 column(s) beyond the last column") \
    X(1223, PasteRowsBeyond, "%1 row(s) beyond row 30") \
    X(1224, PasteNotNumber, "row %1, %2: \"%3\" is not a number") \
    X(1225, GsdSaveCaption, "Save the PROFIBUS GSD file") \
    X(1226, GsdFilter, "Generic Station Description (*.gsd)") \
    X(1227, GsdWritten, "The GSD file was written to \"%1\".") \
    X(1228, GsdNoParGen, "Error! Set Communication parameters not present") \
    X(1229, GsdNotCorrect, "Error! The Configuration opened is not correct") \
    X(1230, GsdOverwrite, "File already exists! Do you want to overwrite the file?") \
    X(1231, Compile, "Compile") \
    X(1232, CompileHint, "Write the configuration image bin/bank.bin of the project") \
    X(1233, CompileWritten, "The configuration image was written to \"%1\".") \
    X(1234, CheckFailed, "The check could not be made: %1") \
    X(1235, CheckNoAnswer, "no answer from the server") \
    X(1236, CheckHttpStatus, "the server answered HTTP %1") \
    X(1237, CheckUnreadable, "the server's answer could not be read") \
    X(1238, CheckNoConnection, "no connection to the server (%1)") \
    X(1239, RecentProjects, "Recent projects") \
    X(1240, RecentProjectsHint, "Projects opened lately, the last one first; a double click opens one") \
    X(1241, CompileChecksum, "SHA-256: %1") \
    X(1242, PasteNotTick, "row %1, %2: \"%3\" is not Y or N") \
    X(1243, AboutFirmware, "Firmware image: the device maker's release, not part of this software. It goes in %1") \
    X(1244, BusLogFaultNotAFrame, "not a frame") \
    X(1245, BusLogFaultBadTime, "unreadable time") \
    X(1246, BusLogFaultBadIdentifier, "bad identifier") \
    X(1247, BusLogFaultBadLength, "byte count does not match the bytes") \
    X(1248, BusLogFaultTooManyBytes, "too many bytes") \
    X(1249, BusLogFaultBadByte, "bad data byte") \
    X(1250, BusLogFaultRemoteFrame, "remote request frame (no data)") \
    X(1251, BusLogFaultFdFrame, "CAN FD frame (not NMEA 2000)") \
    X(1252, BusLogFaultBinary, "binary data") \
    X(1253, BusLogFaultTooLong, "line too long") \
    X(1254, BusLogFaultFastBadLength, "fast-packet length out of 1 to 223 bytes") \
    X(1255, BusLogFaultFastPastEnd, "fast-packet frame counter past the message's end")
