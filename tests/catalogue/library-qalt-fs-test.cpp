/*
 * Checks the QaltFs file helper and the free functions that order picture titles, derive a
 * category from a file name and judge relative paths. Tests that need the disk work in a temporary
 * folder of their own, and filesIn builds a QaltFs whose directories all lie below it. Its image
 * loader and its printing are replaced by callbacks that can record their calls, so a test sees
 * how an answer was reached as well as the answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalogue/library-qalt-fs.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "tests/app/temp-dir.hpp"

using namespace tilsora;
using tilsora::testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Parent folders come first because a stream does not create them. The unnamed stream closes at
// the end of its statement, so the file is complete on return; an empty text gives a file of zero
// bytes.
void touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Names the four directories without creating them, so a test makes the ones it needs. An empty
// android value means the platform is unknown. The two optional vectors are written through
// pointers and must outlive the returned object's use.
QaltFs filesIn(const fs::path& root, std::optional<bool> android = false, std::vector<std::string>* loaded = nullptr,
               std::vector<std::string>* printed = nullptr) {
    QaltFs::Config c;
    c.documents = (root / "documents").string();
    c.resources = (root / "resources").string();
    c.temporary = (root / "temporary").string();
    c.caches = (root / "caches").string();
    c.isAndroid = android;
    c.model = "Desktop";
    // The root is captured by value because the callback lives on in the returned object after
    // this function's reference parameter has gone. An image counts as loadable here if the file
    // exists.
    c.loadsAsImage = [root, loaded](const std::string& relative) {
        if (loaded) loaded->push_back(relative);
        return fs::exists(root / "resources" / relative);
    };
    c.print = [printed](const std::string& line) {
        if (printed) printed->push_back(line);
    };
    return QaltFs(c);
}

}  // namespace

// Covers the flags after the path: files only, folders only, twins included, and an extension
// filter.
TEST(QaltFs, ListingLeavesOutDotNamesAndTwinsAndFiltersFilesOnly) {
    TempDir tmp;
    const fs::path d = tmp.path / "list";
    touch(d / "Animals06.jpg");
    touch(d / "Animals06@2x.jpg");
    touch(d / ".hidden.jpg");
    touch(d / "icon.png");
    // A folder with a picture's extension, to show that the kind of entry is what decides and not
    // its name.
    fs::create_directories(d / "sub.jpg");
    fs::create_directories(d / "folder");
    // Directory iteration has no fixed order, so lists are sorted before they are compared.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(sorted(QaltFs::RetrieveContentListInDirectory(d.string(), true)), (V{"Animals06.jpg", "icon.png"}));
    // Letting the twins in does not let in .hidden.jpg, which stays out under either setting.
    EXPECT_EQ(sorted(QaltFs::RetrieveContentListInDirectory(d.string(), true, false, true)),
              (V{"Animals06.jpg", "Animals06@2x.jpg", "icon.png"}));
    // the filter keeps every directory, whatever its name
    EXPECT_EQ(sorted(QaltFs::RetrieveContentListInDirectory(d.string(), false, false, false, "png")),
              (V{"folder", "icon.png", "sub.jpg"}));
    EXPECT_EQ(sorted(QaltFs::RetrieveContentListInDirectory(d.string(), false, true)), (V{"folder", "sub.jpg"}));
    // A folder that does not exist gives an empty list and throws nothing.
    EXPECT_TRUE(QaltFs::RetrieveContentListInDirectory((d / "missing").string()).empty());
}

// Runs of digits compare as numbers, so 9 comes before 10, and letters compare without regard to
// case. The extension is left out: as plain text "Sea Life.jpg" would come before "Sea.jpg",
// because a space sorts below a dot. The long run of zeros must not upset the number's value,
// which is still 9.
TEST(QaltFs, NaturalOrderOfTitles) {
    struct Case {
        const char* a;
        const char* b;
    };
    // each a comes before b
    for (const Case c : {Case{"Photo02.jpg", "Photo10.jpg"}, Case{"Photo9.jpg", "Photo10.jpg"},
                         Case{"My Custom Puzzles27.jpg", "My Custom Puzzles100.jpg"},
                         Case{"apple.jpg", "Banana.jpg"}, Case{"Sea.jpg", "Sea Life.jpg"},
                         Case{"Sea Life01.jpg", "Sea Life1a.jpg"}, Case{"x2y10.jpg", "x10y2.jpg"},
                         Case{"Photo00000000000000000000000009.jpg", "Photo10.jpg"}}) {
        // Both directions are checked because a sort needs a strict order: if a is before b, then
        // b must not be before a.
        EXPECT_TRUE(naturalTitleLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(naturalTitleLess(c.b, c.a)) << c.b << " < " << c.a;
    }
    // titles equal but for case or leading zeros still have one order, and a name is not
    // before itself
    EXPECT_NE(naturalTitleLess("photo2.jpg", "Photo02.jpg"), naturalTitleLess("Photo02.jpg", "photo2.jpg"));
    EXPECT_FALSE(naturalTitleLess("Photo02.jpg", "Photo02.jpg"));
}

// Pure string work, so no file or folder is created for it.
TEST(QaltFs, PathsListsAndNames) {
    TempDir tmp;
    const QaltFs q = filesIn(tmp.path);
    const std::string docs = (tmp.path / "documents").string();
    EXPECT_EQ(q.CreatePath(DirectoryKind::Documents, {"images", "puzzleImages"}), docs + "/images/puzzleImages");
    // Packaged resources give a path relative to their root, while the documents directory gives
    // its full path.
    EXPECT_EQ(q.CreatePath(DirectoryKind::Resources, {"images", "gameInfo.png"}), "images/gameInfo.png");
    EXPECT_EQ(q.CreatePath(DirectoryKind::Resources, {"images"}), "images");
    EXPECT_EQ(q.CreatePath(DirectoryKind::Documents), docs);
    EXPECT_EQ(q.CreatePath(std::string("images"), {"puzzleImages", "Animals01.jpg"}), "images/puzzleImages/Animals01.jpg");
    // Unlike CreatePath, this form puts a slash in front for resources.
    EXPECT_EQ(q.CreatePathFromList(DirectoryKind::Resources, {"images", "a.png"}), "/images/a.png");
    EXPECT_TRUE(QaltFs::isSystemDirectory(DirectoryKind::Caches));
    EXPECT_FALSE(QaltFs::isSystemDirectory(std::string("images")));
    // A directory is recognised by its short name or by its full path; anything else gives no
    // value.
    EXPECT_EQ(q.directoryKindFrom("documents"), DirectoryKind::Documents);
    EXPECT_EQ(q.directoryKindFrom(docs), DirectoryKind::Documents);
    EXPECT_EQ(q.directoryKindFrom("/etc"), std::nullopt);

    using V = std::vector<std::string>;
    const V abc{"a", "b", "c"};
    // Positions count from 1, both ends are included, and -1 stands for the last: 2 to -1 of a, b,
    // c is b, c. A start outside the list gives an empty result, while an end beyond it is cut
    // back to the last item.
    EXPECT_EQ(QaltFs::subArray(abc, 2, -1), (V{"b", "c"}));
    EXPECT_EQ(QaltFs::subArray(abc, 4), V{});
    EXPECT_EQ(QaltFs::subArray(abc, 0), V{});
    EXPECT_EQ(QaltFs::subArray(abc, 1, 10), abc);
    // The 6 is the number of characters after the name: "07.jpg" has six and is kept, "1.jpg" has
    // five and is dropped.
    EXPECT_EQ(QaltFs::ReturnListOfFilesWithName("My Custom Puzzles",
                                                {"My Custom Puzzles07.jpg", "My Custom Puzzles1.jpg", "Animals01.jpg"}, 6),
              (V{"My Custom Puzzles07.jpg"}));

    // the category of a stored picture, from its file name alone
    const std::pair<const char*, const char*> cats[] = {{"Animals12.jpg", "Animals"},
                                                        {"Landscapes05.jpg", "Landscapes"},
                                                        {"My Custom Puzzles123.jpg", "My Custom Puzzles"},
                                                        {"My Custom Puzzles02.jpg", "My Custom Puzzles"},
                                                        {"Sea Life01.jpg", "Sea Life"},
                                                        {"12.jpg", ""},
                                                        {"x.jpg", ""}};
    // The category is what stands before the closing digits, whether two or three. Without a name
    // in front or without digits the result is empty.
    for (const auto& [file, cat] : cats) EXPECT_EQ(categoryOfStoredPicture(file), cat) << file;

    // relative paths that could leave their directory are refused
    const std::pair<const char*, bool> paths[] = {{"images/puzzleImages/A01.jpg", true}, {"../A01.jpg", false},
                                                  {"images/../../x", false}, {"/etc/passwd", false},
                                                  {"a\\b", false}, {"", false}, {"a\nb", false}};
    // Backslashes, line breaks and the empty path are refused too, even though they hold no step
    // upwards.
    for (const auto& [p, ok] : paths) EXPECT_EQ(isPathBelowDirectory(p), ok) << p;
}

// On Android, packaged files cannot be looked up like ordinary ones, so the answer depends on the
// directory and the kind of file.
TEST(QaltFs, ExistenceOnAndroidLoadsPackagedImagesAndRefusesOtherPackedKinds) {
    TempDir tmp;
    touch(tmp.path / "resources/images/downloadables/Sea Life_lock.png");
    touch(tmp.path / "resources/fonts/game.ttf");
    touch(tmp.path / "documents/notes.txt");
    std::vector<std::string> loaded, printed;
    const QaltFs android = filesIn(tmp.path, true, &loaded);
    EXPECT_TRUE(android.doesFileExist("images/downloadables/Sea Life_lock.png", DirectoryKind::Resources));
    // Exactly one load, with the path as it was given: the answer came from trying the image.
    EXPECT_EQ(loaded, std::vector<std::string>{"images/downloadables/Sea Life_lock.png"});
    // The font does exist on disk here, so the refusal comes from its kind and not from a failed
    // lookup.
    EXPECT_FALSE(android.doesFileExist("fonts/game.ttf", DirectoryKind::Resources));
    // The documents directory holds ordinary files, so a text file is found there even on Android.
    EXPECT_TRUE(android.doesFileExist("notes.txt", DirectoryKind::Documents));
    const QaltFs desktop = filesIn(tmp.path, false);
    EXPECT_TRUE(desktop.doesFileExist("fonts/game.ttf", DirectoryKind::Resources));
    EXPECT_FALSE(desktop.doesFileExist("fonts/none.ttf", DirectoryKind::Resources));
    // without the device module: one warning, and a model not from Apple counts as Android
    const QaltFs unknown = filesIn(tmp.path, std::nullopt, nullptr, &printed);
    EXPECT_FALSE(unknown.doesFileExist("fonts/game.ttf", DirectoryKind::Resources));
    EXPECT_EQ(printed, std::vector<std::string>{"qalt-fs: Warning - qalt-device is missing. Continuing without it."});
}

// Results are reported by return value: a pair of success and message for folders, a plain bool
// for files.
TEST(QaltFs, RemovingAndCopying) {
    TempDir tmp;
    const QaltFs q = filesIn(tmp.path);
    touch(tmp.path / "documents/tree/a.txt");
    touch(tmp.path / "documents/tree/sub/b.txt");
    // A plain string is turned down even though it could form a path, so a recursive removal
    // starts only from a known directory. The next check but one shows that nothing was deleted.
    const auto refused = q.RemoveDirectoryWithFiles(std::string("images"), {"tree"});
    EXPECT_EQ(refused, (std::pair<bool, std::string>{false, "The first arg must be a system directory value"}));
    EXPECT_TRUE(fs::exists(tmp.path / "documents/tree/a.txt"));
    EXPECT_TRUE(q.RemoveDirectoryWithFiles(DirectoryKind::Documents, {"tree"}).first);
    EXPECT_FALSE(fs::exists(tmp.path / "documents/tree"));
    // The folder has just been removed, so a second call reports failure.
    EXPECT_FALSE(q.RemoveDirectoryWithFiles(DirectoryKind::Documents, {"tree"}).first);

    touch(tmp.path / "documents/pic.jpg", "JPEGDATA");
    // Needed because filesIn only names this folder, and the copy below is written into it.
    fs::create_directories(tmp.path / "temporary");
    EXPECT_TRUE(q.copyFile("pic.jpg", DirectoryKind::Documents, "copy.jpg", DirectoryKind::Temporary));
    std::ifstream in(tmp.path / "temporary/copy.jpg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "JPEGDATA");
    touch(tmp.path / "documents/empty.jpg", "");
    // An empty source counts as a failed copy, just like the missing one below.
    EXPECT_FALSE(q.copyFile("empty.jpg", DirectoryKind::Documents, "e.jpg", DirectoryKind::Temporary));
    EXPECT_FALSE(q.copyFile("none.jpg", DirectoryKind::Documents, "n.jpg", DirectoryKind::Temporary));
    EXPECT_TRUE(QaltFs::RemoveFile((tmp.path / "temporary/copy.jpg").string()));
    // The file was deleted by the line above, so this call has nothing to remove and says so.
    EXPECT_FALSE(QaltFs::RemoveFile((tmp.path / "temporary/copy.jpg").string()));
}
