// Where the state file lives: beside the program for a portable install,
// else in the user's configuration folder by the XDG rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "app/state_location.h"
#include "browser/frm_main.h"
#include "tests/support/app_fixture.h"

namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    void Set(const QByteArray& name, const QByteArray& value) {
        Remember(name);
        qputenv(name.constData(), value);
    }
    void Unset(const QByteArray& name) {
        Remember(name);
        qunsetenv(name.constData());
    }

private:
    void Remember(const QByteArray& name) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray()});
    }
    std::vector<std::pair<QByteArray, QByteArray>> saved_;
};

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A read-only program folder is covered with the whole program in the state
// file tests.
TEST(StateLocation, ChoosesTheProgramFolderOnlyWhenItHoldsTheFile) {
    QTemporaryDir home, config, program;
    ScopedEnvironment environment;
    environment.Set("HOME", QFile::encodeName(home.path()));
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString user = config.path() + "/quimbly/STATE.INI";

    EXPECT_EQ(StateFilePath(program.path()), user);  // no file there yet
    Touch(program.path() + "/STATE.INI");
    EXPECT_EQ(StateFilePath(program.path()), program.path() + "/STATE.INI");
    EXPECT_EQ(StateFilePath(program.path() + "/"), program.path() + "/STATE.INI");

    QTemporaryDir folderNamedLikeTheFile;
    QDir(folderNamedLikeTheFile.path()).mkdir("STATE.INI");
    EXPECT_EQ(StateFilePath(folderNamedLikeTheFile.path()), user);
}

TEST(StateLocation, UnsetEmptyOrRelativeConfigHomeMeansDotConfig) {
    QTemporaryDir home, program;
    ScopedEnvironment environment;
    environment.Set("HOME", QFile::encodeName(home.path()));
    const QString dotConfig = home.path() + "/.config/quimbly/STATE.INI";
    for (const QByteArray& value : {QByteArray(), QByteArray("relative/config"), QByteArray("./cfg"), QByteArray("~/x")}) {
        environment.Set("XDG_CONFIG_HOME", value);
        EXPECT_EQ(StateFilePath(program.path()), dotConfig) << value.toStdString();
    }
    environment.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(StateFilePath(program.path()), dotConfig);
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/写真 設定"));
    EXPECT_EQ(StateFilePath(program.path()), home.path() + "/写真 設定/quimbly/STATE.INI");
}

TEST(StateLocation, PreparingCreatesTheMissingFoldersForTheUserAlone) {
    QTemporaryDir home;
    const QString path = home.path() + "/a/b/quimbly/STATE.INI";
    PrepareStateFolder(path);
    for (const QString& folder : {home.path() + "/a", home.path() + "/a/b", home.path() + "/a/b/quimbly"}) {
        ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
    PrepareStateFolder(path);  // an existing folder is left as it is
    EXPECT_TRUE(QFileInfo(home.path() + "/a/b/quimbly").isDir());
}

// The whole program, started with no state file anywhere and a configuration
// folder that does not exist yet: the file and its folder appear at the end,
// and the next start opens where the last one ended.
class UserStateFileTest : public AppFixture {};

TEST_F(UserStateFileTest, FirstSaveCreatesTheFolderAndTheNextStartReadsIt) {
    ScopedEnvironment environment;
    const QString configHome = configDir_.path() + "/not yet/there";
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    const QString path = configHome + "/quimbly/STATE.INI";
    StartProgram();
    frmMain->show();
    frmMain->SetBounds(70, 90, 520, 410);
    StopProgram();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QDir(programDir_.path()).isEmpty());
    StartProgram();
    EXPECT_EQ(frmMain->pos(), QPoint(70, 90));
    StopProgram();
}

TEST_F(UserStateFileTest, RelativeConfigHomeSavesUnderHomeNotTheCurrentFolder) {
    QTemporaryDir home, current;
    ScopedEnvironment environment;
    environment.Set("HOME", QFile::encodeName(home.path()));
    environment.Set("XDG_CONFIG_HOME", "relative");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    StartProgram();
    StopProgram();
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFile::exists(home.path() + "/.config/quimbly/STATE.INI"));
    EXPECT_TRUE(QDir(current.path()).isEmpty());
}

}  // namespace
