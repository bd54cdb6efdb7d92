// Russian texts. Where a number goes before a word the word is put in a form that fits
// every number the game shows there (abbreviations, or the genitive plural for piece counts).
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

// Holds the Russian wording as key and text pairs, passed on by russianStrings(). The
// abbreviations keep joined numbers grammatical: " шт. = " fits 1, 2 and 35 alike, where a full
// noun would need a different ending for each. The bracket opened in EndGame_TimeLeft is closed in
// EndGame_Minutes, so 5 gives "Бонус за время (из 5 мин.):". The 10 stars in
// Tutorial_difficultyHowTo2 and the five pictures in DownloadBundle_unlocked are written into the
// sentences, so a change to those amounts means editing the text, including the noun's case. "Его"
// in EndGame_TryAgain agrees with the masculine "рекорд" of EndGame_OldRecord.
constexpr TranslationEntry kStrings[] = {
    {"General_Yes", "Да"},
    {"General_Cancel", "Отменить"},
    {"General_OK", "OK"},
    {"General_AlreadyRunning", "Tilsora уже запущена. Перейдите в её окно, чтобы продолжить игру."},
    {"General_FileUnreadable", "Не удалось прочитать файл игры. Игра продолжается, но изменения не будут сохранены."},
    {"General_Album", "Альбом"},
    {"General_Email", "Эл. почта"},
    {"General_Puzzle", "Пазл"},
    {"General_DontShowAgain", "Больше не показывать"},

    // Shown before the English question, so it names its own language.
    {"Translate_Language", "Переключить язык на русский?"},

    {"Config_Title", "Настройки"},
    {"Config_Sound", "Звук"},
    {"Config_Difficulty", "Сложность"},
    {"Config_WithRotation", "с поворотом"},
    {"Config_Language", "Язык"},
    {"Config_RandImgTitle", "Картинки в меню"},
    {"Config_RandImgFixed", "Всегда одни и те же"},
    {"Config_RandImgAlt", "Каждый раз новые"},
    // Follows the piece count of a level (20, 35, 45, 60): genitive plural.
    {"Words_Pieces", "Деталей"},

    {"Tutorial_difficultyCongrats", "Поздравляем!"},
    {"Tutorial_difficultyNivel", "Уровень"},
    {"Tutorial_difficultyUnlocked", "Открыт"},
    {"Tutorial_difficultyHowTo2", "Соберите 10 звёзд на уровне, чтобы открыть следующий."},
    {"Tutorial_difficultyLocked", "Закрыт"},
    {"Tutorial_difficultyMissing1",
     "Этот уровень пока закрыт. Не хватает звёзд на вашем высшем открытом уровне: "},
    {"Tutorial_difficultyMissing2", "."},

    {"Easy", "Лёгкий"},
    {"Medium", "Средний"},
    {"MediumHard", "Выше среднего"},
    {"Hard", "Сложный"},
    {"Impossible", "Невозможный"},

    {"Points_ExtraFast", "Быстро! "},
    {"Game_Leave", "Выйти из игры? Прогресс будет потерян."},
    {"Game_KeptOffer", "У вас есть незаконченная игра. Продолжить с того места, где вы остановились?"},
    {"Game_KeptPlaced", "деталей на месте"},
    {"Game_Continue", "Продолжить"},
    {"Game_NewGame", "Новая игра"},
    {"Game_Restart", "Начать этот пазл заново? Прогресс будет потерян."},

    {"EndGame_PiecesRight", "Собрано деталей:"},
    {"EndGame_AmountOfPieces", " шт. = "},
    {"EndGame_Points", "очк."},
    {"EndGame_Fast", "Бонус за скорость:"},
    {"EndGame_TimeLeft", "Бонус за время (из "},
    {"EndGame_Minutes", " мин.):"},
    {"EndGame_Seconds", " сек. = "},
    {"EndGame_TotalScore", "Всего очков: "},
    {"EndGame_NewRecord", "Новый рекорд!"},
    {"EndGame_OldRecord", "Ваш рекорд: "},
    {"EndGame_TryAgain", "Попробуйте ещё раз, чтобы побить его!"},

    {"SavePuzzle_SavePuzzleTo", "Куда сохранить пазл?"},
    {"SavePuzzle_PuzzleSaved", "Пазл сохранён в фотоальбом."},
    {"SavePuzzle_PuzzleSavedIn", "Пазл сохранён в папку:"},
    {"SavePuzzle_EmailContent", "Этот пазл собран в Tilsora. Посмотрите!"},
    {"SavePuzzle_PuzzleNotSaved", "Не удалось сохранить пазл в фотоальбом."},
    {"SavePuzzle_NoEmail", "Не удалось открыть почтовую программу."},

    {"Rate_Popup", "Нравится Tilsora? Пожалуйста, найдите минутку, чтобы оценить игру. Спасибо!"},
    {"Rate_Now", "Оценить"},
    {"Rate_Later", "Позже"},
    {"Rate_No", "Нет, спасибо"},

    {"Cat_CreateMyOwnPuzzle", "Создать свой пазл"},
    {"Cat_MyCustomPuzzles", "Мои пазлы"},
    {"Cat_YourPhotoHere", "Ваше фото здесь"},
    {"Cat_SurpriseMe", "Удиви меня!"},
    {"Cat_RandomPuzzle", "Случайный пазл"},
    {"Cat_Animals", "Животные"},
    {"Cat_Butterflies", "Бабочки"},
    {"Cat_Cars", "Автомобили"},
    {"Cat_Landscapes", "Пейзажи"},
    {"Cat_Music", "Музыка"},
    {"Cat_Nature", "Природа"},
    {"Cat_Spiders", "Пауки"},
    {"Cat_Universe", "Вселенная"},
    {"Cat_Urban", "Города"},
    {"Cat_Christmas", "Рождество"},
    {"Cat_SeaLife", "Подводный мир"},
    {"Cat_HotAirBalloons", "Воздушные шары"},
    {"Cat_Fireworks", "Фейерверк"},
    {"Cat_Flowers", "Цветы"},
    {"Cat_Birds", "Птицы"},
    {"Cat_Mountains", "Горы"},

    {"Create_UseAlbum", "Выбрать фото"},
    {"Create_UseCamera", "Сделать фото"},
    {"Create_CameraNotFound", "Этот источник фото недоступен на устройстве."},
    {"Create_CameraCard", "Камера"},
    {"Create_AlbumCard", "Альбом"},
    {"Create_DropHint", "Можно также перетащить файл изображения в это окно."},
    {"Create_Destroy", "Убрать это фото?"},
    {"Create_NotAPicture", "Этот файл не является изображением, которое можно открыть."},
    {"Create_PictureTooLarge", "Это изображение слишком большое, чтобы его открыть."},
    {"Create_CameraFailed", "Камера не смогла сделать снимок."},
    {"Create_PuzzleNotSaved", "Не удалось сохранить ваш пазл."},

    {"SlideView_Destroy", "Удалить эту картинку и её результаты?"},
    {"ReDownload", "Скачать снова"},
    {"tapToRotate", "На этом уровне детали повёрнуты. Коснитесь детали, чтобы повернуть её."},

    {"Download_Title", "Скачать"},
    {"Download_downloading", "Загрузка…"},
    {"Download_failed", "Не удалось загрузить картинки. Попробуйте ещё раз позже."},
    {"Download_notFinished", "Загрузка ещё не завершена. Всё равно выйти?"},
    {"Download_Error", "Загрузка этого набора не завершилась. Скачать заново?"},
    {"DownloadBundle_unlocked", "Пять новых картинок — бесплатно! Нажмите кнопку, чтобы скачать их."},
    {"Updating", "Обновление…"},

    {"CheatItems_spot_title", "На место"},
    {"CheatItems_spot_desc", "Ставит одну деталь на её место."},
    {"CheatItems_grid_title", "Сетка"},
    {"CheatItems_grid_desc", "Накладывает сетку на поле."},
    {"CheatItems_mirage_title", "Мираж"},
    {"CheatItems_mirage_desc", "Показывает картинку на поле полупрозрачной."},
};

}  // namespace

// Exposes the table to other sources while the array itself stays private to this one, which is
// why the Japanese, Portuguese and Russian sources can each name their array kStrings without a
// clash. The returned span is read-only and refers to static data, so it outlives its callers and
// may be kept or dropped freely. Each text is a view over an ordinary string literal, so its
// size() counts UTF-8 bytes, not letters: "Да" is two letters but four bytes. Code that measures
// or cuts a text must respect that, and this source must be compiled with UTF-8 as the character
// set for literals.
std::span<const TranslationEntry> russianStrings() { return kStrings; }

}  // namespace tilsora
