// English texts, the base language: every other table defines the same keys.
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

// The keys are the contract between the tables: renaming one here means renaming it in the German,
// Spanish and French tables and wherever it is asked for, while the text beside it can change
// freely. A Cat_ key follows from the category's name, so "Hot Air Balloons" needs
// Cat_HotAirBalloons. Texts that end in a space are continued by a value: "Fast! " becomes "Fast!
// +50", and 42 seconds at 10 points read "10 pts x 42 seconds = 420". Translate_Language stops
// before the language name and the question mark, as in "Change the language to German?", so it
// must not get punctuation of its own.
constexpr TranslationEntry kStrings[] = {
    // General
    {"General_Yes", "Yes"},
    {"General_Cancel", "Cancel"},
    {"General_OK", "OK"},
    {"General_AlreadyRunning", "Tilsora is already running. Switch to its window to go on playing."},
    {"General_FileUnreadable", "A file of this game could not be read. The game goes on, but what changes now will not be kept."},
    {"General_Album", "Album"},
    {"General_Email", "E-mail"},
    {"General_Puzzle", "Puzzle"},
    {"General_DontShowAgain", "Don't show again"},

    // The language offer: "<device language text> / <this text> <language name>?"
    {"Translate_Language", "Change the language to"},

    // Settings scene
    {"Config_Title", "Settings"},
    {"Config_Sound", "Sound"},
    {"Config_Difficulty", "Difficulty"},
    {"Config_WithRotation", "with rotation"},
    {"Config_Language", "Language"},
    {"Config_RandImgTitle", "Menu pictures"},
    {"Config_RandImgFixed", "Always the same"},
    {"Config_RandImgAlt", "Change every time"},
    {"Words_Pieces", "Pieces"},

    // Difficulty unlocking; Missing1 + number + Missing2
    {"Tutorial_difficultyCongrats", "Congratulations!"},
    {"Tutorial_difficultyNivel", "Level"},
    {"Tutorial_difficultyUnlocked", "Unlocked"},
    {"Tutorial_difficultyHowTo2", "Earn 10 stars on a level to unlock the next one."},
    {"Tutorial_difficultyLocked", "Locked"},
    {"Tutorial_difficultyMissing1",
     "This level is still locked. Stars still needed on your highest unlocked level: "},
    {"Tutorial_difficultyMissing2", "."},

    // Difficulty labels
    {"Easy", "Easy"},
    {"Medium", "Medium"},
    {"MediumHard", "Medium-hard"},
    {"Hard", "Hard"},
    {"Impossible", "Impossible"},

    // Game; the fast bonus is followed by "+50"
    {"Points_ExtraFast", "Fast! "},
    {"Game_Leave", "Leave this game? Your progress will be lost."},
    {"Game_KeptOffer", "You have an unfinished game. Go on where you left it?"},
    {"Game_KeptPlaced", "pieces placed"},
    {"Game_Continue", "Continue"},
    {"Game_NewGame", "New game"},
    {"Game_Restart", "Start this puzzle again? Your progress will be lost."},

    // Score lines: "  50 pts x " N AmountOfPieces points, TimeLeft minutes Minutes,
    // "  10 pts x " N Seconds points, TotalScore total, OldRecord best
    {"EndGame_PiecesRight", "Pieces placed:"},
    {"EndGame_AmountOfPieces", " pieces = "},
    {"EndGame_Points", "pts"},
    {"EndGame_Fast", "Speed bonus:"},
    {"EndGame_TimeLeft", "Time left of "},
    {"EndGame_Minutes", " minutes:"},
    {"EndGame_Seconds", " seconds = "},
    {"EndGame_TotalScore", "Total score: "},
    {"EndGame_NewRecord", "New record!"},
    {"EndGame_OldRecord", "Your record: "},
    {"EndGame_TryAgain", "Try again to beat it!"},

    // Saving the finished puzzle
    {"SavePuzzle_SavePuzzleTo", "Where would you like to save your puzzle?"},
    {"SavePuzzle_PuzzleSaved", "Your puzzle has been saved to the photo album."},
    {"SavePuzzle_PuzzleSavedIn", "Your puzzle has been saved in this folder:"},
    {"SavePuzzle_EmailContent", "I finished this puzzle in Tilsora. Have a look!"},
    {"SavePuzzle_PuzzleNotSaved", "Your puzzle could not be saved to the photo album."},
    {"SavePuzzle_NoEmail", "No e-mail program could be opened."},

    // Rating prompt
    {"Rate_Popup", "Enjoying Tilsora? Please take a moment to rate it. Thank you!"},
    {"Rate_Now", "Rate now"},
    {"Rate_Later", "Later"},
    {"Rate_No", "No, thanks"},

    // Categories: "Cat_" + the category's name without spaces
    {"Cat_CreateMyOwnPuzzle", "Create Your Own Puzzle"},
    {"Cat_MyCustomPuzzles", "My Puzzles"},
    {"Cat_YourPhotoHere", "Your photo here"},
    {"Cat_SurpriseMe", "Surprise me!"},
    {"Cat_RandomPuzzle", "Random Puzzle"},
    {"Cat_Animals", "Animals"},
    {"Cat_Butterflies", "Butterflies"},
    {"Cat_Cars", "Cars"},
    {"Cat_Landscapes", "Landscapes"},
    {"Cat_Music", "Music"},
    {"Cat_Nature", "Nature"},
    {"Cat_Spiders", "Spiders"},
    {"Cat_Universe", "Universe"},
    {"Cat_Urban", "Cities"},
    // downloadable bundles
    {"Cat_Christmas", "Christmas"},
    {"Cat_SeaLife", "Sea Life"},
    {"Cat_HotAirBalloons", "Hot Air Balloons"},
    {"Cat_Fireworks", "Fireworks"},
    {"Cat_Flowers", "Flowers"},
    {"Cat_Birds", "Birds"},
    {"Cat_Mountains", "Mountains"},

    // Puzzle from a photo
    {"Create_UseAlbum", "Choose a photo"},
    {"Create_UseCamera", "Take a photo"},
    {"Create_CameraNotFound", "This photo source is not available on this device."},
    {"Create_CameraCard", "Camera"},
    {"Create_AlbumCard", "Album"},
    {"Create_DropHint", "You can also drop a picture file on this window."},
    {"Create_Destroy", "Discard this photo?"},
    {"Create_NotAPicture", "This file is not a picture that can be opened."},
    {"Create_PictureTooLarge", "This picture is too large to open."},
    {"Create_CameraFailed", "The camera could not take a photo."},
    {"Create_PuzzleNotSaved", "Your puzzle could not be saved."},

    // Picture picker
    {"SlideView_Destroy", "Delete this picture and its scores?"},
    {"ReDownload", "Download again"},
    {"tapToRotate", "At this level the pieces start turned. Tap a piece to rotate it."},

    // Downloads; the title reads "Download: <category>"
    {"Download_Title", "Download"},
    {"Download_downloading", "Downloading…"},
    {"Download_failed", "The pictures could not be downloaded. Please try again later."},
    {"Download_notFinished", "The download has not finished yet. Leave anyway?"},
    {"Download_Error", "This bundle did not finish downloading. Download it again?"},
    {"DownloadBundle_unlocked", "Five new pictures, free to download! Tap the button to get them."},
    {"Updating", "Updating…"},

    // Cheat items
    {"CheatItems_spot_title", "Spot"},
    {"CheatItems_spot_desc", "Puts one piece in its place."},
    {"CheatItems_grid_title", "Grid"},
    {"CheatItems_grid_desc", "Lays a grid over the board."},
    {"CheatItems_mirage_title", "Mirage"},
    {"CheatItems_mirage_desc", "Shows the picture faintly on the board."},
};

}  // namespace

// The span covers exactly the rows written above, in their order, since its size is deduced from
// the array. It only refers to them: the elements are const and live as long as the program, so a
// caller may keep the span but cannot change a text through it. Every language file calls its
// array kStrings; the unnamed namespace keeps those names apart when the files are linked, and the
// differently named functions tell the languages apart.
std::span<const TranslationEntry> englishStrings() { return kStrings; }

}  // namespace tilsora
