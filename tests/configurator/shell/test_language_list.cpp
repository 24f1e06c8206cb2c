/*
 * Checks what the language chooser offers: the language files in a folder, the names shown for
 * them, their split into pages, the flag beside each and the Qt locale for standard texts. The
 * file tests build a real temporary folder, since type and mode bits decide what is listed. Paging
 * and locale mapping are plain functions of their arguments and touch no disk.
 */
#include "configurator/shell/language_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(LanguageList, OffersWritableRegularLngFilesSortedWithoutRegardToCase)
{
    TempDir dir;
    for (const char* name : {"italiano.lng", "English.lng", "Zulu.LNG", "deutsch.lng", "Notes.txt", "lng", ".lng"})
        spit(dir / name, "STR0000 = x\n");
    // As root a read-only file can still be opened, so the mode alone decides.
    spit(dir / "Deutsch.lng", "STR0000 = x\n");
    // With no write bit the file is left out. It differs from deutsch.lng by case alone, so the
    // test needs a case-sensitive file system.
    fs::permissions(dir / "Deutsch.lng", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    spit(dir / "Hidden.lng", "STR0000 = x\n");
    // Writable but without a read bit, which also keeps a file off the list. The folder and the
    // symbolic link that follow fail for not being regular files themselves.
    fs::permissions(dir / "Hidden.lng", fs::perms::owner_write);
    fs::create_directory(dir / "Folder.lng");
    fs::create_symlink(dir / "English.lng", dir / "Linked.lng");

    EXPECT_EQ(list_language_files(dir.path()),
              (std::vector<std::string>{"deutsch.lng", "English.lng", "italiano.lng", "Zulu.LNG"}));
}

TEST(LanguageList, MissingFolderOffersNothing)
{
    TempDir dir;
    EXPECT_TRUE(list_language_files(dir / "absent").empty());
}

TEST(LanguageList, NameDropsTheExtension)
{
    EXPECT_EQ(language_name("Italiano.lng"), "Italiano");
    EXPECT_EQ(language_name("Zulu.LNG"), "Zulu");
}

// The inputs are the number of languages and a page counted from 1; first is an index counted from
// 0.
struct PageCase {
    int count, page;
    int pages, first, filled;
    bool prev, next;
};

class LangPages : public testing::TestWithParam<PageCase> {};

TEST_P(LangPages, SixSlotsAPage)
{
    const PageCase& c = GetParam();
    const LangPage p = lang_page(c.count, c.page);
    EXPECT_EQ(p.pages, c.pages);
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.filled, c.filled);
    EXPECT_EQ(p.prev_visible, c.prev);
    EXPECT_EQ(p.next_visible, c.next);
}

// Thirteen languages need three pages: page 2 starts at index 6 with six filled and both arrows,
// page 3 starts at 12 with one filled. An empty list has zero pages although page 1 is asked for.
INSTANTIATE_TEST_SUITE_P(Counts, LangPages, testing::Values(
    PageCase{0, 1, 0, 0, 0, false, false},
    PageCase{1, 1, 1, 0, 1, false, false},
    PageCase{6, 1, 1, 0, 6, false, false},
    PageCase{7, 1, 2, 0, 6, false, true},
    PageCase{7, 2, 2, 6, 1, true, false},
    PageCase{13, 2, 3, 6, 6, true, true},
    PageCase{13, 3, 3, 12, 1, true, false}));

TEST(FlagPicture, OwnPictureThenDefaultThenNone)
{
    TempDir dir;
    EXPECT_FALSE(flag_picture(dir.path(), "Italiano"));
    spit(dir / "defaultflag.BMP", "BM");
    // The default picture is found whatever the case of its name, and the path keeps the spelling
    // on disk.
    EXPECT_EQ(flag_picture(dir.path(), "Italiano"), dir / "defaultflag.BMP");
    spit(dir / "Italiano.bmp", "BM");
    EXPECT_EQ(flag_picture(dir.path(), "Italiano"), dir / "Italiano.bmp");
    // A folder of that name is no picture.
    fs::create_directory(dir / "Deutsch.bmp");
    EXPECT_EQ(flag_picture(dir.path(), "Deutsch"), dir / "defaultflag.BMP");
}

} // namespace

TEST(StandardTextsLocale, ShippedLanguagesMapToQtLocalesOthersKeepEnglish)
{
    EXPECT_EQ(standard_texts_locale("Italiano"), "it");
    EXPECT_EQ(standard_texts_locale("ITALIANO"), "it");
    EXPECT_EQ(standard_texts_locale("English"), "en");
    EXPECT_EQ(standard_texts_locale("Zulu"), std::nullopt);
    EXPECT_EQ(standard_texts_locale(""), std::nullopt);
}
