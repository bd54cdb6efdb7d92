// Japanese texts. Japanese needs no spaces around joined numbers, so the pieces the
// callers join carry none except before the ASCII "=" of the score lines.
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

// Holds the Japanese wording as key and text pairs in read-only storage, which japaneseStrings()
// below hands out as a view. Keys are matched as exact strings after the translator strips spaces
// from the requested key, so a key written here with a space or other letter case would not be
// found. Some entries are fragments around a number: with 5, EndGame_TimeLeft and EndGame_Minutes
// join to "残り時間（5分中）：", so the full-width bracket opened in one entry is closed in the other and
// both must be edited together. Tutorial_difficultyMissing1 and Tutorial_difficultyMissing2
// likewise form one sentence, "…星をあと3個集めてください。" for 3.
constexpr TranslationEntry kStrings[] = {
    {"General_Yes", "はい"},
    {"General_Cancel", "キャンセル"},
    {"General_OK", "OK"},
    {"General_AlreadyRunning", "Tilsoraはすでに起動しています。そのウィンドウに切り替えて続けてください。"},
    {"General_FileUnreadable", "このゲームのファイルを読み込めませんでした。ゲームは続けられますが、これからの変更は保存されません。"},
    {"General_Album", "アルバム"},
    {"General_Email", "メール"},
    {"General_Puzzle", "パズル"},
    {"General_DontShowAgain", "今後表示しない"},

    // Shown before the English question, so it names its own language.
    {"Translate_Language", "言語を日本語に切り替えますか？"},

    {"Config_Title", "設定"},
    {"Config_Sound", "サウンド"},
    {"Config_Difficulty", "難易度"},
    {"Config_WithRotation", "回転あり"},
    {"Config_Language", "言語"},
    {"Config_RandImgTitle", "メニューの画像"},
    {"Config_RandImgFixed", "いつも同じ"},
    {"Config_RandImgAlt", "毎回変える"},
    {"Words_Pieces", "ピース"},

    {"Tutorial_difficultyCongrats", "おめでとうございます！"},
    {"Tutorial_difficultyNivel", "レベル"},
    {"Tutorial_difficultyUnlocked", "ロック解除"},
    {"Tutorial_difficultyHowTo2", "ひとつのレベルで星を10個集めると、次のレベルが解除されます。"},
    {"Tutorial_difficultyLocked", "ロック中"},
    {"Tutorial_difficultyMissing1", "このレベルを解除するには、解除済みの最高レベルで星をあと"},
    {"Tutorial_difficultyMissing2", "個集めてください。"},

    {"Easy", "かんたん"},
    {"Medium", "ふつう"},
    {"MediumHard", "やや難しい"},
    {"Hard", "難しい"},
    {"Impossible", "超難関"},

    {"Points_ExtraFast", "速い！"},
    {"Game_Leave", "このゲームを終了しますか？進行状況は失われます。"},
    {"Game_KeptOffer", "途中のゲームがあります。続きから遊びますか？"},
    {"Game_KeptPlaced", "ピース配置済み"},
    {"Game_Continue", "続ける"},
    {"Game_NewGame", "新しいゲーム"},
    {"Game_Restart", "このパズルを最初からやり直しますか？進行状況は失われます。"},

    {"EndGame_PiecesRight", "はめたピース："},
    {"EndGame_AmountOfPieces", "ピース = "},
    {"EndGame_Points", "点"},
    {"EndGame_Fast", "スピードボーナス："},
    {"EndGame_TimeLeft", "残り時間（"},
    {"EndGame_Minutes", "分中）："},
    {"EndGame_Seconds", "秒 = "},
    {"EndGame_TotalScore", "合計スコア："},
    {"EndGame_NewRecord", "新記録！"},
    {"EndGame_OldRecord", "自己ベスト："},
    {"EndGame_TryAgain", "もう一度挑戦して記録を破ろう！"},

    {"SavePuzzle_SavePuzzleTo", "パズルの保存先を選んでください。"},
    {"SavePuzzle_PuzzleSaved", "パズルをフォトアルバムに保存しました。"},
    {"SavePuzzle_PuzzleSavedIn", "パズルを次のフォルダーに保存しました："},
    {"SavePuzzle_EmailContent", "Tilsoraでこのパズルを完成させました。見てください！"},
    {"SavePuzzle_PuzzleNotSaved", "パズルをフォトアルバムに保存できませんでした。"},
    {"SavePuzzle_NoEmail", "メールアプリを開けませんでした。"},

    {"Rate_Popup", "Tilsoraを楽しんでいますか？よろしければ評価をお願いします。ありがとうございます！"},
    {"Rate_Now", "今すぐ評価"},
    {"Rate_Later", "あとで"},
    {"Rate_No", "評価しない"},

    {"Cat_CreateMyOwnPuzzle", "パズルを作る"},
    {"Cat_MyCustomPuzzles", "マイパズル"},
    {"Cat_YourPhotoHere", "ここにあなたの写真"},
    {"Cat_SurpriseMe", "おまかせ！"},
    {"Cat_RandomPuzzle", "ランダムパズル"},
    {"Cat_Animals", "動物"},
    {"Cat_Butterflies", "蝶"},
    {"Cat_Cars", "車"},
    {"Cat_Landscapes", "風景"},
    {"Cat_Music", "音楽"},
    {"Cat_Nature", "自然"},
    {"Cat_Spiders", "クモ"},
    {"Cat_Universe", "宇宙"},
    {"Cat_Urban", "都市"},
    {"Cat_Christmas", "クリスマス"},
    {"Cat_SeaLife", "海の生き物"},
    {"Cat_HotAirBalloons", "熱気球"},
    {"Cat_Fireworks", "花火"},
    {"Cat_Flowers", "花"},
    {"Cat_Birds", "鳥"},
    {"Cat_Mountains", "山"},

    {"Create_UseAlbum", "写真を選ぶ"},
    {"Create_UseCamera", "写真を撮る"},
    {"Create_CameraNotFound", "この端末ではこの写真の取得方法を利用できません。"},
    {"Create_CameraCard", "カメラ"},
    {"Create_AlbumCard", "アルバム"},
    {"Create_DropHint", "画像ファイルをこのウィンドウにドロップすることもできます。"},
    {"Create_Destroy", "この写真を破棄しますか？"},
    {"Create_NotAPicture", "このファイルは開ける画像ではありません。"},
    {"Create_PictureTooLarge", "この画像は大きすぎて開けません。"},
    {"Create_CameraFailed", "カメラで写真を撮れませんでした。"},
    {"Create_PuzzleNotSaved", "パズルを保存できませんでした。"},

    {"SlideView_Destroy", "この画像とスコアを削除しますか？"},
    {"ReDownload", "再ダウンロード"},
    {"tapToRotate", "このレベルではピースが回転しています。ピースをタップして向きを直してください。"},

    {"Download_Title", "ダウンロード"},
    {"Download_downloading", "ダウンロード中…"},
    {"Download_failed", "画像をダウンロードできませんでした。しばらくしてからもう一度お試しください。"},
    {"Download_notFinished", "ダウンロードがまだ終わっていません。それでも戻りますか？"},
    {"Download_Error", "このパックのダウンロードが完了していません。もう一度ダウンロードしますか？"},
    {"DownloadBundle_unlocked", "新しい画像5枚を無料でダウンロードできます！ボタンをタップしてください。"},
    {"Updating", "更新中…"},

    {"CheatItems_spot_title", "ピタッと"},
    {"CheatItems_spot_desc", "ピースを1つ正しい場所に置きます。"},
    {"CheatItems_grid_title", "グリッド"},
    {"CheatItems_grid_desc", "ボードにグリッドを重ねます。"},
    {"CheatItems_mirage_title", "ミラージュ"},
    {"CheatItems_mirage_desc", "ボードに絵をうっすら表示します。"},
};

}  // namespace

// The array converts to a span, a pointer plus the element count the compiler deduced from the
// initializer, so adding or removing an entry needs no change here and no text is copied. The
// table has static storage and its views point at string literals, so the span stays valid for the
// whole run and callers need not free it. The table is a compile-time constant, so the call gives
// the full table even during static initialization. This function must stay outside the unnamed
// namespace: inside it, the definition would have internal linkage and would not satisfy the
// declaration in the header.
std::span<const TranslationEntry> japaneseStrings() { return kStrings; }

}  // namespace tilsora
