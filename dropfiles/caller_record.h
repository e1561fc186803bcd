// The caller record: everything the BBS's drop file says about the caller and the connection,
// loaded once at start-up by the drop-file readers and written back once at the end of the
// call. Besides the values the door uses, it carries the lines of each format that only travel
// from the file back into it, and whole byte images of the fixed-layout PCBoard records so that
// bytes the door does not interpret go back unchanged. Flags that the drop files also carry hold
// -1 for on and 0 for off.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dropfiles {

// Which drop-file format was read; the number decides how the record is written back.
enum class DropFileType : std::int16_t {
  None = 0,  // no drop file was read (a local call): nothing is written back
  PcboardSys = 1,
  UsersSys,
  DoorSys,
  CallInfoBbs,
  ChainTxt,  // never written back
  DorInfoDef,
  SfDoorsDat,
  UserInfoDat,
  GtUserBbs,  // never written back
  TriBbsSys,
  Door32Sys,  // never written back
};

// How DOOR32.SYS says the caller is connected.
enum class CommType : std::int16_t {
  Local = 0,   // no caller on a line
  Serial = 1,  // a serial port: the handle is the COM port number
  Telnet = 2,  // a telnet socket the BBS left open for the door: the handle is its descriptor
};

struct CallerRecord {
  // The caller: who they are, as the BBS's user record has it.
  std::string userName;            // the caller's full name
  std::string firstName;           // the caller's first name
  std::string lastName;            // the caller's last name
  std::string aliasName;           // the caller's alias
  std::string password;            // the caller's BBS password, as the drop file holds it
  std::string city;                // the caller's city
  std::string homePhone;           // the caller's home (voice) telephone number
  std::string dataPhone;           // the caller's business or data telephone number
  std::string birthDate;           // the caller's birth date as text
  std::string userComment;         // the caller's comment line
  std::int32_t securityLevel = 0;  // the caller's security level
  std::int16_t timesOn = 0;        // number of calls the caller has made
  std::string expirationDate;      // the caller's registration expiry date as the format writes it
  // the date of the caller's previous call, normally in the form MM-DD-YY
  std::string lastCallDate;
  std::string lastCallDateText;  // CALLINFO.BBS line 18 as read, before conversion
  std::string lastCallTime;      // DOOR.SYS line 45 (time of the previous call)
  std::string lastScanDate;      // date of the caller's last new-files scan
  // the caller's expert-mode setting as text ("Y"/"N" or the format's own word)
  std::string expertMode;
  std::string protocol;           // the caller's default transfer protocol
  std::int16_t pageLength = 0;    // lines per screen page
  std::int16_t defaultColor = 0;  // DOOR.SYS's default-colour number
  // the display mode as the format writes it ("GR", "COLOR", "Y", "0" ...)
  std::string graphicsMode;
  std::string conferencesJoined;         // conferences the caller is registered in, as text
  std::string conference;                // the conference the caller came from
  std::int16_t lastConference = 0;       // the last conference the caller was in
  std::int16_t messagesLeft = 0;         // messages the caller has left
  std::int16_t messagesRead = 0;         // messages the caller has read
  std::int32_t uploads = 0;              // number of uploads
  std::int32_t downloads = 0;            // number of downloads
  std::int32_t totalUploadK = 0;         // total K uploaded
  std::int32_t totalDownloadK = 0;       // total K downloaded
  std::int32_t totalUploadBytes = 0;     // total bytes uploaded
  std::int32_t totalDownloadBytes = 0;   // total bytes downloaded
  std::int32_t downloadKToday = 0;       // K downloaded today
  std::int32_t dailyDownloadLimitK = 0;  // most K the caller may download per day
  std::int32_t dailyDownloadBytes = 0;   // bytes downloaded today
  // download allowance in bytes: the K value of PCBOARD.SYS times 1024
  std::int32_t downloadBytesAllowed = 0;
  std::int32_t filesDownloadedToday = 0;  // files downloaded today
  std::int16_t maxDailyFiles = 0;         // most files the caller may download per day
  std::int16_t timeCredits = 0;           // the caller's time credits in minutes
  std::int16_t elapsedTimeOn = 0;         // minutes the caller had used today before this call
  std::int16_t doorsOpened = 0;           // doors the caller has opened
  std::int16_t deleteFlag = 0;            // the user record's delete mark, 0 to 255
  std::int16_t recordNumber = 0;          // the caller's record number in the BBS's user file

  // The call: the connection, the time allowed and the switches the door reads and the sysop
  // toggles.
  // serial port number 1 to 15; 0 when the drop file names no usable port
  std::int16_t comPort = 0;
  std::string comPortText;  // the port as the drop file names it, such as COM1: or "COM0"
  // the caller's connect speed as text, such as "2400"; exactly "LOCAL" marks a local logon
  std::string baudRate;
  std::string baudAsRead;     // DOOR.SYS line 2 as read
  std::string baudText;       // the whole speed line as the BBS wrote it, such as 2400 BAUD,N,8,1
  std::string lockedRate;     // the speed between computer and modem, as text
  std::int16_t dataBits = 0;  // DOOR.SYS line 3 as a number (data bits)
  // 0: plain connection; non-zero: error-correcting connection. CALLINFO.BBS and TRIBBS.SYS store
  // -1, the other formats 1
  std::int16_t errorCorrected = 0;
  // CALLINFO.BBS line 33 as read; "MNP" in it means an error-correcting connection
  std::string connectText;
  std::int16_t nodeNumber = 0;      // the BBS node the call runs on
  std::string logonTimeText;        // the time of the caller's logon, in the form HH:MM
  std::int16_t logonMinute = 0;     // the same time as minutes since midnight, 0 to 1439
  std::int32_t logonSeconds = 0;    // logon time as seconds since midnight
  std::int16_t minutesAllowed = 0;  // minutes the caller had left when the door started
  std::string secondsLeftText;      // DOOR.SYS line 18 as read
  std::int16_t ansiFlag = 0;        // -1: the caller's terminal understands ANSI
  std::int16_t colourFlag = 0;    // -1: colour-switch characters become ANSI colour for the caller
  std::string ansiText;           // SFDOORS.DAT's ANSI line as read ("TRUE" or "FALSE")
  std::int16_t localDisplay = 0;  // -1: the local console shows the call
  std::int16_t printerOn = 0;     // PCBoard's printer switch
  std::int16_t pageBell = 0;      // PCBoard's page-bell switch
  std::int16_t callerAlarm = 0;   // PCBoard's caller-alarm switch
  std::string sysopFlag;          // PCBOARD.SYS's one-character sysop flag (" ", "N" or "X")
  std::string nodeChatStatus;     // one character from PCBOARD.SYS
  std::string languageExt;        // PCBOARD.SYS's four-character language extension
  std::string recordLockingText;  // DOOR.SYS line 40 (also DORINFOx.DEF line 6), carried
  // DOOR32.SYS line 1 as a number: 0 local, 1 serial, 2 telnet (see CommType)
  std::int16_t commType = 0;
  std::int32_t commHandle = 0;  // DOOR32.SYS line 2: the COM port or the socket's descriptor

  // The BBS: the node's configuration, the drop file read and the BBS's own files and names.
  // the BBS's name from line 2 of the node configuration file; "Local" in a local call
  std::string bbsName;
  std::string systemName;   // the BBS's name as the drop file gives it
  std::string bbsSoftware;  // DOOR32.SYS line 4: the BBS package's name and version
  // the sysop's full name: configuration lines 3 and 4 joined by one blank; TRIBBS.SYS replaces it
  std::string sysopName;
  // full path of the drop file, upper case, from line 1 of the node configuration file
  std::string dropFilePath;
  // which format was read; None when no drop file was (a local call)
  DropFileType dropFileType = DropFileType::None;
  std::string usersFilePath;  // PCBOARD.DAT line 29: path of PCBoard's user file
  std::string mainDirectory;  // DOOR.SYS line 33 (the BBS's main directory)
  std::string genDirectory;   // DOOR.SYS line 34 (the BBS's GEN directory)
  std::string eventTime;      // the BBS's next event time

  // Each format's lines that only travel from the file back into it, and the PCBoard records as
  // byte images so that bytes the door does not interpret go back unchanged.
  // How many lines the DOOR.SYS held when it was read (at most 52), so the write-back never
  // drops lines the BBS wrote.
  std::int16_t doorSysLinesRead = 0;
  std::string doorSysLine39;     // DOOR.SYS line 39 (also USERINFO.DAT line 4), carried
  std::string doorSysSysopName;  // DOOR.SYS line 35 (the sysop's name), carried
  std::string callInfoLine10;    // CALLINFO.BBS line 10 (also USERINFO.DAT line 7), carried
  // CALLINFO.BBS line 11 (also USERINFO.DAT line 6) as read; its first five characters are the
  // logon time
  std::string callInfoLine11;
  std::int32_t callInfoLine16 = 0;  // CALLINFO.BBS line 16, carried
  std::string callInfoLine24;       // CALLINFO.BBS line 24, carried
  std::string callInfoLine27;       // CALLINFO.BBS line 27 (also USERINFO.DAT line 3), carried
  std::string callInfoLine28;  // CALLINFO.BBS line 28, carried; "LOCAL" in it marks a local logon
  std::string callInfoLine32;  // CALLINFO.BBS line 32, carried
  std::string callInfoLine34;  // CALLINFO.BBS line 34, carried
  std::string callInfoLine36;  // CALLINFO.BBS line 36 (also USERINFO.DAT line 14), carried
  std::string dorInfoSysopFirst;    // DORINFOx.DEF line 2 (the sysop's first name), carried
  std::string dorInfoSysopLast;     // DORINFOx.DEF line 3 (the sysop's last name), carried
  std::string dorInfoLine13;        // DORINFOx.DEF line 13 (also SFDOORS.DAT line 33), carried
  std::int32_t sfDoorsLine8 = 0;    // SFDOORS.DAT line 8, carried
  std::string sfDoorsLine9;         // SFDOORS.DAT line 9, carried
  std::int16_t sfDoorsLine14 = 0;   // SFDOORS.DAT line 14, carried
  std::int32_t sfDoorsLine16 = 0;   // SFDOORS.DAT line 16, carried
  std::string sfDoorsLine17;        // SFDOORS.DAT line 17, carried
  std::string sfDoorsLine18;        // SFDOORS.DAT line 18, carried
  std::string sfDoorsLine19;        // SFDOORS.DAT line 19, carried
  std::string sfDoorsLine20;        // SFDOORS.DAT line 20, carried
  std::string sfDoorsLine22;        // SFDOORS.DAT line 22, carried
  std::string sfDoorsLine23;        // SFDOORS.DAT line 23, carried
  std::int32_t sfDoorsLine25 = 0;   // SFDOORS.DAT line 25, carried
  std::string userInfoLine9;        // USERINFO.DAT line 9, carried
  std::int16_t userInfoLine11 = 0;  // USERINFO.DAT line 11, carried
  std::string userInfoLine12;       // USERINFO.DAT line 12, carried
  std::int16_t userInfoLine13 = 0;  // USERINFO.DAT line 13, carried
  std::string userInfoLine16;       // USERINFO.DAT line 16, carried unchanged
  std::int32_t userInfoLine17 = 0;  // USERINFO.DAT line 17, carried
  std::int32_t userInfoLine18 = 0;  // USERINFO.DAT line 18, carried
  std::string triBbsLine15;         // TRIBBS.SYS line 15, carried
  std::array<std::uint8_t, 128> pcboardSysImage{};  // the PCBOARD.SYS record as read
  std::array<std::uint8_t, 258> usersSysImage{};    // the USERS.SYS record as read
  // the caller's record of PCBoard's user file as read
  std::array<std::uint8_t, 400> usersRecordImage{};
  // How many bytes of each PCBoard record were there when it was read (a short file, or a
  // user record past the end of the user file, gives fewer than the record's length), so the
  // write-back writes back those bytes and never lengthens the file.
  std::int16_t pcboardSysBytesRead = 0;
  std::int16_t usersRecordBytesRead = 0;
  std::int16_t usersSysBytesRead = 0;

  bool operator==(const CallerRecord&) const = default;
};

// The door's own call-wide values that the writers put into the file: the time accounting of
// the last status refresh and the sysop's adjustment.
struct WriteBackValues {
  std::int16_t minutesLeft = 0;  // minutes the caller has left now
  std::int16_t minutesOn = 0;    // minutes since the caller's logon
  std::int16_t timeAdjust = 0;   // minutes the sysop took away (negative when given)
  bool localMode = false;        // no serial port is used
};

}  // namespace dropfiles
