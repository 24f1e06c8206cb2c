/*
 * Tests the file helpers on real folders: atomic replacement, lookup without regard to case, XML
 * loading and saving, and reading with a size limit. Tests that touch the disk build their own
 * TempDir, so they share no files and need no order. spit and slurp write and read the files
 * directly, so a result is judged by what lies on disk and not only by what the helper reports.
 * The ReadFile tests pass the same path to read_file_checked and to load_xml_file, which fixes how
 * a read status turns into an XML status.
 */
#include "common/atomic_file.h"
#include "common/path_ci.h"
#include "common/xml_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(AtomicFile, WritesAndReplacesWithoutLeavingTemporaries)
{
    TempDir dir;
    const auto target = dir / "bank.bin";
    ASSERT_TRUE(write_file_atomic(target, std::string("old")));
    // The length 9 carries the embedded zero byte: 3 + 1 + 5. Built from the literal alone, the
    // string would end after "new" and binary content would go untested.
    ASSERT_TRUE(write_file_atomic(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(slurp(target), std::string("new\0bytes", 9));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    // The iterator also returns names that start with a dot, so a hidden temporary left by either
    // write would raise the count to 2.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureInReadOnlyFolderKeepsOldFileAndSaysWhy)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const auto target = dir / "ParGen.xml";
    spit(target, "old");
    // Without write permission on the folder no entry can be created or renamed in it, but the old
    // file itself stays writable. A helper that wrote straight into the target would succeed here
    // and fail the test.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const WriteResult r = write_file_atomic(target, "new");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("ParGen.xml"), std::string::npos);
    // Removing the file later needs write permission on its folder again.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(slurp(target), "old");
}

TEST(AtomicFile, MissingFolderIsAnErrorNotACrash)
{
    TempDir dir;
    const WriteResult r = write_file_atomic(dir / "no" / "such" / "file", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST(PathCi, FindsAnySpellingAndPrefersTheExactOne)
{
    TempDir dir;
    fs::create_directory(dir / "MASTER");
    spit(dir / "MASTER" / "Sim40918.SIM", "fw");
    EXPECT_EQ(find_entry_ci(dir.path(), "master"), dir / "MASTER");
    EXPECT_TRUE(exists_ci(dir.path(), "Master"));
    EXPECT_FALSE(exists_ci(dir.path(), "MASTERS"));
    // Each part of the path is matched by itself: "master" finds MASTER, then "sim40918.sim" finds
    // Sim40918.SIM. The result carries the spelling on disk.
    EXPECT_EQ(resolve_ci(dir.path(), "master/sim40918.sim"), dir / "MASTER" / "Sim40918.SIM");
    // a missing tail is kept as written
    EXPECT_EQ(resolve_ci(dir.path(), "master/new.bin"), dir / "MASTER" / "new.bin");
    // A folder that does not exist gives the same empty optional as a name without a match.
    EXPECT_FALSE(find_entry_ci(dir / "nowhere", "x").has_value());
}

TEST(XmlFile, RootIsFirstElementAfterDeclarationAndComments)
{
    TempDir dir;
    spit(dir / "a.xml", "<?xml version=\"1.0\"?><!-- hand edited --><Anything><x>1</x></Anything><!--c-->");
    pugi::xml_document doc;
    // r.root is a handle into the tree that doc owns, so doc must outlive every use of it.
    const auto r = load_xml_file(dir / "a.xml", doc);
    ASSERT_EQ(r.status, XmlLoadStatus::Loaded);
    EXPECT_STREQ(r.root.name(), "Anything");
    EXPECT_STREQ(child_text_or_null(r.root, "x"), "1");
    // An absent child gives a null pointer and not an empty string, so callers can tell "no
    // element" from "no text".
    EXPECT_EQ(child_text_or_null(r.root, "y"), nullptr);
}

TEST(XmlFile, MissingMalformedAndHostileFiles)
{
    TempDir dir;
    // One document serves all the loads below, so no result may depend on what an earlier, perhaps
    // failed, load left in it.
    pugi::xml_document doc;
    EXPECT_EQ(load_xml_file(dir / "none.xml", doc).status, XmlLoadStatus::Missing);

    spit(dir / "bad.xml", "<a><b></a>");
    auto r = load_xml_file(dir / "bad.xml", doc);
    EXPECT_EQ(r.status, XmlLoadStatus::Malformed);
    EXPECT_NE(r.message.find("line 1"), std::string::npos);

    // The 12 bytes are three raw ones, the eight of " garbage" and the literal's closing zero, so
    // the file begins and ends with a zero byte.
    spit(dir / "bin.xml", std::string("\x00\xff\xfe garbage", 12));
    EXPECT_EQ(load_xml_file(dir / "bin.xml", doc).status, XmlLoadStatus::Malformed);

    // A comment parses, but without an element there is no root to hand back, and that counts as
    // Malformed.
    spit(dir / "empty.xml", "<!-- only a comment -->");
    EXPECT_EQ(load_xml_file(dir / "empty.xml", doc).status, XmlLoadStatus::Malformed);

    // An external entity is never fetched nor expanded.
    spit(dir / "xxe.xml", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r><v>&e;</v></r>");
    r = load_xml_file(dir / "xxe.xml", doc);
    // Both outcomes are accepted, a refusal or a load that leaves the reference alone. Only a
    // "root:" in the text would show that the file behind the entity was read.
    if (r.status == XmlLoadStatus::Loaded) {
        EXPECT_EQ(std::string(r.root.child("v").text().get()).find("root:"), std::string::npos);
    }

    // 100000 nested elements in 700000 bytes. Code that recursed once per level could run out of
    // stack here, in the load or in a walk over the tree.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    spit(dir / "deep.xml", deep);
    EXPECT_EQ(load_xml_file(dir / "deep.xml", doc).status, XmlLoadStatus::Loaded);

    fs::create_directory(dir / "folder.xml");
    EXPECT_EQ(load_xml_file(dir / "folder.xml", doc).status, XmlLoadStatus::Unreadable);
}

TEST(XmlFile, WritesRootThenCommentWithoutDeclarationOrIndentation)
{
    TempDir dir;
    pugi::xml_document doc;
    auto root = start_document(doc, "Par_Gen", true);
    root.append_child("NMEA2000_BAUDRATE").text().set("5");
    root.append_child("EMPTY");
    std::string error;
    ASSERT_TRUE(save_xml_file(doc, dir / "ParGen.xml", error)) << error;
    // The whole file is compared, so a declaration, a line break or a final newline would each
    // fail the test. An element without content takes the short form.
    EXPECT_EQ(slurp(dir / "ParGen.xml"),
              "<Par_Gen><NMEA2000_BAUDRATE>5</NMEA2000_BAUDRATE><EMPTY/></Par_Gen><!--SW_VERSION = 1.000-->");
}

TEST(AtomicFile, TargetThatIsAFolderFailsAndLeavesIt)
{
    // Works as root too, where read-only folders do not stop a write.
    TempDir dir;
    fs::create_directory(dir / "bank.bin");
    // With a file inside, a helper that cleared the folder away to make room would be caught by
    // the lost content.
    spit(dir / "bank.bin" / "inside", "keep");
    const WriteResult r = write_file_atomic(dir / "bank.bin", "new");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(slurp(dir / "bank.bin" / "inside"), "keep");
    // The failed write must also take its own temporary along: bank.bin stays the only entry.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, NewFileFollowsTheUmaskAndAReplacedFileKeepsItsMode)
{
    TempDir dir;
    // The umask belongs to the whole process. It is put back right after the write, before an
    // assertion can leave the test, or later tests would create their files under 027.
    const mode_t old_mask = ::umask(027);
    const WriteResult fresh = write_file_atomic(dir / "new.xml", "a");
    ::umask(old_mask);
    ASSERT_TRUE(fresh.ok) << fresh.error;
    // 0666 without the bits of 027 is 0640, the mode of a file created in the ordinary way. A
    // temporary from mkstemp would start at 0600 and show here if its mode were left as it was.
    EXPECT_EQ(fs::status(dir / "new.xml").permissions(), fs::perms(0640));

    spit(dir / "kept.xml", "old");
    // Under a umask of 022 a new file would get 0644, so 0600 after the write shows that the mode
    // came from the replaced file.
    fs::permissions(dir / "kept.xml", fs::perms(0600));
    ASSERT_TRUE(write_file_atomic(dir / "kept.xml", "new"));
    EXPECT_EQ(fs::status(dir / "kept.xml").permissions(), fs::perms(0600));
    EXPECT_EQ(slurp(dir / "kept.xml"), "new");
}

TEST(ReadFile, OnlyANameWithNoEntryIsMissing)
{
    TempDir dir;
    std::string bytes;
    EXPECT_EQ(read_file_checked(dir / "none.xml", bytes).status, ReadResult::Missing);
    EXPECT_EQ(read_file_checked(dir / "no" / "such.xml", bytes).status, ReadResult::Missing);

    // Both links are entries of the folder, so neither may count as Missing, although opening the
    // dangling one gives the same "no such file" error as an absent name.
    fs::create_symlink("loop.xml", dir / "loop.xml");
    fs::create_symlink("gone.xml", dir / "dangling.xml");
    fs::create_directory(dir / "folder.xml");
    // A plain open of a fifo for reading waits for a writer. None ever comes here, so a reader
    // that opens it that way would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
    for (const char* name : {"loop.xml", "dangling.xml", "folder.xml", "fifo.xml"}) {
        const ReadResult r = read_file_checked(dir / name, bytes);
        EXPECT_EQ(r.status, ReadResult::Failed) << name;
        EXPECT_FALSE(r.reason.empty()) << name;
        pugi::xml_document doc;
        const XmlLoadResult loaded = load_xml_file(dir / name, doc);
        EXPECT_EQ(loaded.status, XmlLoadStatus::Unreadable) << name;
        EXPECT_NE(loaded.message.find(name), std::string::npos) << loaded.message;
    }
}

TEST(ReadFile, TooLargeSaysSoAndGivesTheLimit)
{
    TempDir dir;
    spit(dir / "big.xml", "<a>" + std::string(2000, 'x') + "</a>");
    std::string bytes;
    // The file has 3 + 2000 + 4 = 2007 bytes against a limit of 1024. A refused file hands over
    // nothing, not its first 1024 bytes.
    const ReadResult r = read_file_checked(dir / "big.xml", bytes, 1024);
    EXPECT_EQ(r.status, ReadResult::TooLarge);
    EXPECT_TRUE(bytes.empty());
    pugi::xml_document doc;
    const XmlLoadResult loaded = load_xml_file(dir / "big.xml", doc, 2u * 1024u * 1024u);
    EXPECT_EQ(loaded.status, XmlLoadStatus::Loaded);
    const XmlLoadResult refused = load_xml_file(dir / "big.xml", doc, 1024);
    EXPECT_EQ(refused.status, XmlLoadStatus::Unreadable);
    EXPECT_NE(refused.message.find("larger than the limit of 1024 bytes"), std::string::npos) << refused.message;
    // One byte over the limit, 1048577 against 1048576. This limit is a whole number of MiB and is
    // told in both units, while 1024 above is told in bytes alone.
    spit(dir / "huge.xml", std::string(1024 * 1024 + 1, ' '));
    EXPECT_NE(load_xml_file(dir / "huge.xml", doc, 1024 * 1024).message.find("1 MiB (1048576 bytes)"),
              std::string::npos);
}

namespace {

// The id of a process that has ended.
pid_t ended_process()
{
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the test. Waiting for it matters: until then it stays a zombie, whose id still counts as in
    // use. The system may give the id out again later.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(AtomicFile, NextWriteRemovesLeftoversNobodyHolds)
{
    TempDir dir;
    const std::string dead = std::to_string(ended_process());
    const std::string alive = std::to_string(::getppid());
    const auto old_enough = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Two grounds for removal: the id in the name belongs to no running process, or the name has
    // no id and the file is old.
    const std::vector<std::string> removed = {".bank.bin." + dead + "-1234.tmp", ".bank.bin.99.tmp"};
    const std::vector<std::string> kept = {
        ".bank.bin." + alive + "-1234.tmp", // its writer still runs
        ".bank.bin.77.tmp",                 // without a process id and recent
        ".bank.bin." + dead + "-9.tmp.x",   // not a temporary file
        ".other.bin." + dead + "-1.tmp",    // another file's
        ".bank.bin.x." + dead + "-1.tmp",   // the temporary of "bank.bin.x"
        "bank.bin." + dead + "-1.tmp",      // not hidden
    };
    for (const auto& name : removed) spit(dir / name, "torn");
    for (const auto& name : kept) spit(dir / name, "kept");
    // Set after the content is written, as writing would bring the time back to now.
    // ".bank.bin.77.tmp" keeps its fresh time and so survives.
    fs::last_write_time(dir / ".bank.bin.99.tmp", old_enough);

    // Held by a lock: a writer in another process namespace whose id means nothing here.
    const std::string locked = ".bank.bin." + dead + "-5.tmp";
    spit(dir / locked, "in use");
    // An flock lock belongs to this open of the file, so another open in the same process still
    // meets it; an fcntl lock would not stop its own process. The descriptor stays open across the
    // write because closing it drops the lock. By its name alone, with the dead id, the file would
    // be removed.
    const int fd = ::open((dir / locked).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(write_file_atomic(dir / "bank.bin", "new"));
    ::close(fd);
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / locked));
    EXPECT_EQ(slurp(dir / "bank.bin"), "new");
}
