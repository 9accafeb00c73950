#pragma once
// The scan engine: the application-wide scan state and operations. It owns the
// extension lists and filter mode, runs the pump over the open scan documents,
// lists folders, filters by extension and detects the kanji codes of a file.
// The desktop program's application object derives from it; the headless
// scanner uses it directly.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ResultRecord.h"
#include "engine/ReadAhead.h"

class CAheadItem;
class CDirEntry;
class CDocument;
class CScanQueue;
class CSokuroJDoc;

enum class ListResult {
  kListed,      // the folder's entries were appended
  kUnreadable,  // the folder does not exist or cannot be read
  kSkipped,     // listed already in this scan, or on a pseudo file system
  kQueued,      // queued for the pump to list, off the caller's thread
};

class CScanEngine {
 public:
  static constexpr int kBytesRead = 20000;    // bytes examined per file
  static constexpr int kExcerptLength = 100;  // bytes of a label's excerpt
  static constexpr int kListSize = 10;        // slots per extension list
  static constexpr std::int32_t kHowShExclude = 1026;
  static constexpr std::int32_t kHowShInclude = 1027;
  static constexpr const char* kNoExtension = "[NULL]";
  // Reader threads of the read-ahead in both programs. On a share answering
  // each request after 1 ms, 16 readers came within 1.2x of what the share
  // allows; more added little. On a local disk the number hardly matters.
  static constexpr int kReadAheadThreads = 16;
  // How long a read of a file's head or a folder's listing may go on before
  // it is given up. A read on a sound disk or share takes milliseconds, and
  // well under a second under load: on the test share (tests/support/
  // slowfs.py, 1 ms a request, served by one Python process) with 64 reads
  // at once on a 2-core machine busy compiling, none of 2,000 files took
  // 0.5 s, while a limit of 0.3 s gave up 17 of them. The longest waits that
  // still end are a disk in standby spinning up (makers give a few seconds,
  // up to about 10 s for large desktop drives in USB cases) and a share
  // whose server is reconnecting; a read given up there would be a file
  // passed over for nothing, and in the window silently, so the limit stays
  // above them. A read unanswered after 15 s is on a mount whose server has
  // gone away or on a failing disk: waiting longer only holds up the scan.
  static constexpr std::chrono::seconds kDefaultReadTimeout{15};

  using ExtensionList = std::array<std::string, kListSize>;

  CScanEngine();
  virtual ~CScanEngine();
  CScanEngine(const CScanEngine&) = delete;
  CScanEngine& operator=(const CScanEngine&) = delete;

  // The defaults of the extension lists, the mode and the binary switch.
  static ExtensionList DefaultExclusionList();
  static ExtensionList DefaultInclusionList();
  void ResetFilterToDefaults();

  // Reading ahead of the pump (see ReadAhead.h): `threads` reader threads
  // read the heads of the files and list the folders next in each queue, so
  // the waiting on the disk overlaps. Findings, their order and the hints are
  // the same as without. 0 (the default): the pump reads each entry itself
  // when it takes it. `stepsWait`: a step whose data has not come waits for
  // it (sokuro-scan); otherwise the step is put off and the document's turn
  // passes (the desktop program, whose window must never wait on a disk; it
  // also has the first listing of a scan done off its thread).
  void SetReadAhead(int threads, bool stepsWait);
  int ReadAheadThreads() const;
  // Readable when data the pump waited for has come; -1 before read-ahead was
  // first set up, then the same descriptor for the engine's lifetime (also
  // when the number of readers changes). ClearReadAheadSignal empties it.
  int ReadAheadSignal() const;
  void ClearReadAheadSignal();
  // Whether a scan's first listing is left to the pump (see StartScan).
  bool ListsStartFolderInPump() const;

  // Reads that do not answer: with read-ahead, a file head read or a folder
  // listing that has gone on for `timeout` (counted from when a reader began
  // it, not from when it was queued) is given up. Its entry is named to
  // OnNoAnswer and the pump takes the next entry of the queue, in order; the
  // reader is left behind in its read (see ReadAhead.h). Every read is then
  // made on a reader thread, since a read on the pump's own thread could not
  // be given up: steps that wait (sokuro-scan) wait for a reader, even with
  // one reader, instead of reading a file no reader has taken yet. Zero:
  // reads are waited for as long as they take. Without read-ahead the pump
  // reads each entry itself, and nothing is given up. kDefaultReadTimeout
  // unless set; a change applies to reads asked for from then on.
  void SetReadTimeout(std::chrono::steady_clock::duration timeout);
  std::chrono::steady_clock::duration ReadTimeout() const { return m_readTimeout; }

  // Advances every open scan document by one queue entry, in creation order.
  // With read-ahead, a document whose next entry's data has not come yet is
  // passed over (unless steps wait).
  virtual void PumpScans();
  // PumpScans once, then again while a document has entries queued and
  // `budget` has not run out: a slice of a scan whose length is bounded by the
  // budget plus one step. The documents still take turns entry by entry.
  void PumpScansFor(std::chrono::steady_clock::duration budget);
  // Whether some open scan document has entries queued.
  bool HasQueuedEntries() const;
  // Whether a pump call would advance some document now: it has entries and
  // is not waiting for the read-ahead. Whoever goes to sleep when it answers
  // false is woken by ReadAheadSignal: asking arms it.
  bool CanStep() const;
  // A document has just begun a new scan (its queue was filled): whatever
  // drives the pump makes sure it runs.
  virtual void OnScanStarted() {}
  // A file or folder that could not be read (`error`: errno), and so adds
  // nothing. Files left alone on purpose (FIFOs, devices, /proc/kmsg, files
  // the extension filter skips) are not reported. The desktop program shows
  // nothing; sokuro-scan names each on standard error.
  virtual void OnUnreadable(const std::string& path, int error);
  // A file or folder whose read was given up after `timeout` (see
  // SetReadTimeout), and so adds nothing. The desktop program shows nothing,
  // as for an unreadable entry; sokuro-scan names each on standard error and
  // counts it as unreadable.
  virtual void OnNoAnswer(const std::string& path, std::chrono::steady_clock::duration timeout);

  // Appends an entry for each entry of `folder` (ending with '/') to `queue`,
  // in the file system's order, skipping names that begin with '.'.
  virtual ListResult ListFolder(const std::string& folder, CScanQueue& queue);

  // Appends zero to two findings for the file at `path` to `results`.
  virtual void DetectCodes(const std::string& path, CResultList* results);
  virtual void CopyBytes(unsigned char* dest, const unsigned char* src, std::int32_t n);
  // Index of the last `ch` in `text`, or -1. A plain byte search: it is used on
  // file names, which are UTF-8 here.
  virtual std::int32_t FindLastChar(const std::string& text, char ch);
  // JIS text (zero-terminated) to Shift-JIS; returns the bytes written, not
  // counting the terminating zero. `dest` needs room for strlen(src) + 1 bytes.
  virtual std::int32_t JisToSjis(unsigned char* dest, const unsigned char* src,
                                 std::int32_t startTwoByte);

  // ASCII letters always; other letters by the locale's upper-case mapping.
  static std::string UpperCase(std::string_view text);
  // The upper-cased text after the last '.' of the file's name, when that '.'
  // stands at index `firstDot` of the name or later; empty otherwise. The
  // filter counts a name's leading '.' (firstDot 0), the editor list does not (1).
  std::string ExtensionOf(const std::string& path, std::int32_t firstDot);
  // Whether the extension filter lets the file at `path` be examined.
  virtual bool PassesExtensionFilter(const std::string& path);

  // The detection over bytes already read: what DetectCodes runs after reading
  // the first kBytesRead bytes of a file. `bytes` holds at most kBytesRead bytes.
  void DetectInBuffer(const std::string& path, std::span<const unsigned char> bytes,
                      CResultList* results);

  // The open documents, in the order they were created.
  void AddDocument(CDocument* document);
  void RemoveDocument(CDocument* document);
  const std::vector<CDocument*>& Documents() const { return m_documents; }

  std::int32_t m_bPumpBusy = 0;
  std::string m_strCurrentFile;  // entry handled last by the last pump call

  ExtensionList m_nList;  // exclusion list
  ExtensionList m_yList;  // inclusion list
  std::int32_t m_nHowSh = kHowShExclude;
  // Files whose first bytes identify a format that stores no plain text
  // (programs, libraries, compressed data, images, ...; BinaryFormat.h) are
  // left out like files the extension filter skips. On by default.
  bool m_bSkipBinary = true;

 private:
  // The detection over n bytes followed by codesearch::kSearchPadding zero
  // bytes, with the findings of a binary format taken back (m_bSkipBinary).
  void DetectHead(const std::string& path, const unsigned char* b, int n, CResultList* results);
  // The detection alone; `wide` tells whether the n bytes hold a zero byte.
  void DetectPadded(const std::string& path, const unsigned char* b, int n, bool wide,
                    CResultList* results);
  // What the pump does with the head entry of a document's queue.
  enum class HeadStep {
    kTake,     // handle it now: its data has come, or none is needed
    kLater,    // its data has not come: the document's turn passes
    kGivenUp,  // its read did not answer in time: it is dropped
  };
  // Asks the read-ahead for the data of the entries next in the document's
  // queue and tells what to do with the head entry.
  HeadStep ReadAheadFor(CSokuroJDoc& doc);
  bool NeedsData(const CSokuroJDoc& doc, CDirEntry& entry);
  void AskFor(CSokuroJDoc& doc, CDirEntry& entry);

  std::shared_ptr<CReadAhead::Signal> m_pReadySignal;
  std::unique_ptr<CReadAhead> m_pReadAhead;
  bool m_bStepsWait = true;
  std::chrono::steady_clock::duration m_readTimeout = kDefaultReadTimeout;
  std::size_t m_nAheadWindow = 0;  // entries of a queue looked at ahead
  // The read-ahead's data for the entry the pump is handling, for DetectCodes
  // and ListFolder to use in place of reading; null otherwise.
  CAheadItem* m_pTaken = nullptr;

  std::vector<CDocument*> m_documents;
};
