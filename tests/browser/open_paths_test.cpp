// Paths handed over at start-up or dropped on the main window from a file
// manager: the folder is entered, files are selected as if by the user.
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "app/command_line.h"
#include "app/state_location.h"
#include "browser/frm_main.h"
#include "base/file_names.h"
#include "picture/picture.h"
#include "tests/browser/strip_fixture.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/image.h"

namespace {

class OpenPathsTest : public StripFixture {
protected:
    QStringList SelectedNames() const {
        QStringList names;
        for (int i = 0; i < frmMain->lstFile->count(); ++i)
            if (frmMain->lstFile->Selected(i))
                names << frmMain->lstFile->Item(i);
        return names;
    }
    QStringList ThumbnailHints() const {
        QStringList hints;
        for (int i = 0; i < frmMain->intThumbCount; ++i)
            hints << frmMain->imgThumb[i]->toolTip();
        return hints;
    }

    static std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }
    static QList<QUrl> Files(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        return urls;
    }

    // A drag entering the window's centre; true when it would be taken.
    static bool DragEnters(const QMimeData* data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
        QDragEnterEvent enter(QPoint(200, 150), offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frmMain, &enter);
        return enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
    }
    // Drags in, drops and lets the drop's work run; returns the action taken.
    static Qt::DropAction Drop(const QMimeData* data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
        DragEnters(data, offered);
        QDropEvent drop(QPointF(200, 150), offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frmMain, &drop);
        QCoreApplication::processEvents();
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

TEST_F(OpenPathsTest, FolderIsEnteredInsteadOfTheSavedOneAndSavedAtExit) {
    const QString other = Folder() + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    StartInFolder();
    frmMain->OpenPaths({other});
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), other);
    EXPECT_EQ(frmMain->txtPath->text(), other);
    StopProgram();
    QFile state(StateFilePath(ProgramDir()));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_TRUE(state.readAll().contains("DIRECTORY=" + QFile::encodeName(other) + "\n"));
}

TEST_F(OpenPathsTest, FilesAreSelectedInTheFirstFilesFolderAndTheStripBuilt) {
    WriteBmps(4);
    const QString elsewhere = Folder() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    WriteBmp("elsewhere/p001.bmp", Solid(2, 2, qRgb(1, 2, 3)));
    StartProgram();  // in the start folder, not in Folder()
    frmMain->show();
    // Order as given does not matter; files of another folder and files the
    // list does not show are left out.
    WriteBmp("notes.txt", Solid(1, 1, 0));
    frmMain->OpenPaths({PathOf("p002.bmp"), elsewhere + "/p001.bmp", PathOf("p000.bmp"), PathOf("notes.txt")});
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), Folder());
    EXPECT_EQ(SelectedNames(), (QStringList{"p000.bmp", "p002.bmp"}));
    EXPECT_EQ(ThumbnailHints(), (QStringList{PathOf("p000.bmp"), PathOf("p002.bmp")}));
    EXPECT_EQ(StatusText(), QStringLiteral("2 個の画像ファイルを選択"));

    // The user carries on from there: Shift+click extends from the first file.
    ClickEntry(3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedNames(), (QStringList{"p000.bmp", "p001.bmp", "p002.bmp", "p003.bmp"}));
    EXPECT_EQ(frmMain->intThumbCount, 4);
}

TEST_F(OpenPathsTest, FilesInTheCurrentFolderAreListedAfreshAndAFileThroughALinkedFolderCounts) {
    WriteBmps(1);
    StartInFolder();
    WriteBmps(3);  // p001 and p002 came after the list was read
    const QString link = Folder() + "/../" + QFileInfo(Folder()).fileName() + "-link";
    ASSERT_TRUE(QFile::link(Folder(), link));
    frmMain->OpenPaths({PathOf("p002.bmp"), link + "/p001.bmp"});
    QFile::remove(link);
    EXPECT_EQ(SelectedNames(), (QStringList{"p001.bmp", "p002.bmp"}));
    EXPECT_EQ(frmMain->intThumbCount, 2);
}

TEST_F(OpenPathsTest, OnlyLocalFilesAndFoldersMayBeDropped) {
    WriteBmps(1);
    StartInFolder();
    const auto files = Urls(Files({PathOf("p000.bmp"), Folder()}));
    EXPECT_TRUE(DragEnters(files.get()));
    EXPECT_TRUE(DragEnters(files.get(), Qt::LinkAction));

    QMimeData text;
    text.setText(PathOf("p000.bmp"));
    const auto web = Urls({QUrl("https://example.org/p.jpg")});
    const auto mixed = Urls({QUrl::fromLocalFile(PathOf("p000.bmp")), QUrl("https://example.org/p.jpg")});
    const auto none = Urls({});
    for (const QMimeData* refused : {&text, web.get(), mixed.get(), none.get()}) {
        EXPECT_FALSE(DragEnters(refused)) << refused->formats().join(' ').toStdString();
        EXPECT_EQ(Drop(refused), Qt::IgnoreAction);
    }
    // Only a move offered: taking it would have the file manager delete the files.
    EXPECT_FALSE(DragEnters(files.get(), Qt::MoveAction));
    EXPECT_EQ(Drop(files.get(), Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(frmMain->intThumbCount, 0);
}

TEST_F(OpenPathsTest, DroppedFilesAndFoldersDoWhatTheCommandLineDoes) {
    WriteBmps(3);
    const QString sub = Folder() + "/sub";
    ASSERT_TRUE(QDir().mkpath(sub));
    StartProgram();
    frmMain->show();

    const auto files = Urls(Files({PathOf("p001.bmp"), PathOf("gone.bmp"), PathOf("p002.bmp")}));
    EXPECT_EQ(Drop(files.get()), Qt::CopyAction);
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), Folder());
    EXPECT_EQ(SelectedNames(), (QStringList{"p001.bmp", "p002.bmp"}));
    EXPECT_EQ(frmMain->intThumbCount, 2);

    // A folder: entered; the strip stays until the user selects again.
    const auto folder = Urls(Files({sub}));
    EXPECT_EQ(Drop(folder.get()), Qt::CopyAction);
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), sub);
    EXPECT_EQ(StatusText(), QStringLiteral("0 個の画像ファイルを選択"));
    EXPECT_EQ(frmMain->intThumbCount, 2);
}

// Names made on other systems (Shift_JIS from an old archive, Latin-1) are not
// UTF-8: listed, selected, opened from the command line or a drop, and the
// pictures load, by the names' own bytes.
TEST_F(OpenPathsTest, FilesWhoseNamesAreNotUtf8OpenByTheirBytes) {
    const QByteArray shiftJis = "\x83\x65\x83\x58\x83\x67.bmp";  // "テスト.bmp"
    const QByteArray latin1 = "caf\xE9.bmp";
    const QByteArray folder = QFile::encodeName(Folder()) + '/';
    WriteBmp("one.bmp", Solid(3, 2, qRgb(200, 0, 0)));
    WriteBmp("two.bmp", Solid(5, 4, qRgb(0, 0, 200)));
    // Removed here: the temporary folder's own clean-up goes by Qt's names and would miss them.
    const struct TRemoved {
        QByteArrayList paths;
        ~TRemoved() {
            for (const QByteArray& path : paths)
                std::remove(path.constData());
        }
    } removed{{folder + shiftJis, folder + latin1}};
    ASSERT_EQ(std::rename((folder + "one.bmp").constData(), (folder + shiftJis).constData()), 0);
    ASSERT_EQ(std::rename((folder + "two.bmp").constData(), (folder + latin1).constData()), 0);
    const QString shiftJisPath = DecodeFileName(folder + shiftJis);
    const QString latin1Path = DecodeFileName(folder + latin1);
    StartInFolder();
    ASSERT_EQ(frmMain->lstFile->count(), 2);

    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 2);
    QStringList hints = ThumbnailHints();
    hints.sort();
    EXPECT_EQ(hints, (QStringList{latin1Path, shiftJisPath}));
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(frmMain->imgThumb[i]->Picture()->Width(), 0) << "loaded from " << i;

    const QByteArray argument = folder + shiftJis;
    const char* argv[] = {"quimbly", argument.constData()};
    std::ostringstream errors;
    const QStringList given = ExistingPaths(ParseCommandLine(2, argv).Paths, errors);
    EXPECT_EQ(errors.str(), "");
    frmMain->OpenPaths(given);
    EXPECT_EQ(ThumbnailHints(), QStringList{shiftJisPath});
    EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Width(), 3);

    // A file manager percent-encodes the name's bytes.
    const auto dropped = Urls({QUrl::fromEncoded("file://" + (folder + latin1).toPercentEncoding("/"))});
    EXPECT_EQ(Drop(dropped.get()), Qt::CopyAction);
    EXPECT_EQ(ThumbnailHints(), QStringList{latin1Path});
    EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Width(), 5);
}

// Folders made on other systems (an old archive's Shift_JIS folder) are listed
// and entered by their names' own bytes: in the folder list, the path box, the
// state file and on the command line, and followed on disk like any other.
TEST_F(OpenPathsTest, FoldersWhoseNamesAreNotUtf8AreListedAndEnteredByTheirBytes) {
    const struct {
        const char* label;
        QByteArray bytes;
    } names[] = {
        {"Shift_JIS", "\x83\x65\x83\x58\x83\x67"},  // "テスト"
        {"EUC-JP", "\xC6\xFC\xCB\xDC"},             // "日本"
        {"Latin-1", "caf\xE9"},
        {"UTF-8 then Shift_JIS", "\xE5\x86\x99\xE7\x9C\x9F_\x8E\xCA\x90\x5E"},
        {"surrogate in UTF-8", "\xED\xB2\x80"},
        {"stray continuation", "\x80x"},
    };
    const QByteArray root = EncodeFileName(Folder());
    const QByteArray startedIn = EncodeFileName(CurrentFolderName());
    // Removed here: the temporary folder's own clean-up goes by Qt's names and would miss them.
    struct TRemoved {
        QByteArrayList files, folders;
        ~TRemoved() {
            for (const QByteArray& file : files)
                ::unlink(file.constData());
            for (const QByteArray& folder : folders)
                ::rmdir(folder.constData());
        }
    } removed;
    for (const auto& c : names) {
        const QByteArray folder = root + '/' + c.bytes;
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0) << c.label;
        removed.folders << folder;
        WriteBmp("one.bmp", Solid(3, 2, qRgb(200, 0, 0)));
        ASSERT_EQ(std::rename((root + "/one.bmp").constData(), (folder + "/one.bmp").constData()), 0);
        removed.files << folder + "/one.bmp" << folder + "/two.bmp";
    }
    StartInFolder();
    const auto rowOf = [](const QString& name) {
        for (int i = 0; i < frmMain->trvDir->count(); ++i)
            if (frmMain->trvDir->item(i)->text() == name)
                return i;
        return -1;
    };
    const auto entries = [] {
        QStringList names;
        for (int i = 0; i < frmMain->lstFile->count(); ++i)
            names << frmMain->lstFile->Item(i);
        return names;
    };

    for (const auto& c : names) {
        SCOPED_TRACE(c.label);
        const QByteArray folderBytes = root + '/' + c.bytes;
        const QString folder = DecodeFileName(folderBytes);

        // The folder list: listed, entered by opening its row, followed on disk.
        frmMain->trvDir->SetCurrentFolder(Folder());
        const int row = rowOf(DecodeFileName(c.bytes));
        ASSERT_GE(row, 0);
        frmMain->trvDir->OpenRow(row);
        EXPECT_EQ(EncodeFileName(frmMain->trvDir->CurrentFolder()), folderBytes);
        EXPECT_EQ(EncodeFileName(frmMain->txtPath->text()), folderBytes);
        EXPECT_EQ(entries(), QStringList{"one.bmp"});
        const int made = ::open((folderBytes + "/two.bmp").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(made, 0);
        ::close(made);
        EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == QStringList{"one.bmp", "two.bmp"}; }, 5000));
        ::unlink((folderBytes + "/two.bmp").constData());

        // The command line, given a file relative to a current folder so named.
        frmMain->trvDir->SetCurrentFolder(Folder());
        ASSERT_EQ(::chdir(folderBytes.constData()), 0);
        const char* argv[] = {"quimbly", "one.bmp"};
        std::ostringstream errors;
        const QStringList given = ExistingPaths(ParseCommandLine(2, argv).Paths, errors);
        ASSERT_EQ(::chdir(startedIn.constData()), 0);
        EXPECT_EQ(errors.str(), "");
        frmMain->OpenPaths(given);
        EXPECT_EQ(frmMain->trvDir->CurrentFolder(), folder);
        ASSERT_EQ(ThumbnailHints(), QStringList{folder + "/one.bmp"});
        EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Width(), 3);

        // The state file keeps the bytes and the next start enters the folder.
        StopProgram();
        QFile state(StateFilePath(ProgramDir()));
        ASSERT_TRUE(state.open(QIODevice::ReadOnly));
        EXPECT_TRUE(state.readAll().contains("\nDIRECTORY=" + folderBytes + "\n"));
        StartProgram();
        EXPECT_EQ(frmMain->trvDir->CurrentFolder(), folder);
        EXPECT_EQ(frmMain->txtPath->text(), folder);
    }
}

}  // namespace
