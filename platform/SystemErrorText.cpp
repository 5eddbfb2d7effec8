/*
 * Turns an errno value or an error code into Russian text for messages. It runs a linear search of
 * a fixed table of common file, pipe and disk errors, with a numbered text for any other code.
 */
#include "platform/SystemErrorText.h"

#include <cerrno>
#include <ios>
#include <iterator>

namespace kelvora {

namespace {

// Pairs an errno value with its text; the texts are string literals, so the table owns no memory.
struct ErrnoText {
  int code;
  const char* text;
};

// The reasons a file, a pipe or a disk gives in practice.
constexpr ErrnoText kErrnoTexts[] = {
    {EIO, "ошибка ввода-вывода"},
    {EISDIR, "это каталог"},
    {ENOTDIR, "часть пути не каталог"},
    {ENOENT, "нет такого файла или каталога"},
    {EACCES, "нет доступа"},
    {EPERM, "операция не позволена"},
    {ENOSPC, "на диске нет места"},
    {EDQUOT, "превышена дисковая квота"},
    {EROFS, "файловая система только для чтения"},
    {EFBIG, "файл слишком велик"},
    {ENOMEM, "не хватает памяти"},
    {EPIPE, "канал закрыт с другой стороны"},
    {ENXIO, "нет такого устройства или адреса"},
    {ENODEV, "нет такого устройства"},
    {ETIMEDOUT, "время ожидания истекло"},
    {ESTALE, "сетевой файл больше недоступен"},
    {EBADF, "файл не открыт"},
    {EINVAL, "недопустимый аргумент"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ELOOP, "слишком много символических ссылок"},
    {EMFILE, "открыто слишком много файлов"},
    {ENFILE, "в системе открыто слишком много файлов"},
    {EAGAIN, "ресурс временно недоступен"},
    {EINTR, "прервано сигналом"},
    {ECONNRESET, "соединение сброшено"},
    {ENOTCONN, "нет соединения"},
    {ETXTBSY, "файл занят"},
    {EBUSY, "устройство или ресурс занят"},
};

}  // namespace

std::string SystemErrorText(int errnoValue) {
  // The table is searched in order; a code not in it, for example 9999, gives «системная ошибка
  // 9999».
  for (const ErrnoText& known : kErrnoTexts)
    if (known.code == errnoValue) return known.text;
  return "системная ошибка " + std::to_string(errnoValue);
}

std::string SystemErrorText(const std::error_code& error) {
  // Only generic and system category codes carry errno values; a code of any other category gets
  // the input-output error text whatever its value.
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    return SystemErrorText(error.value());
  // A stream that failed without a system error (libstdc++ reports its own this way).
  return "ошибка ввода-вывода";
}

}  // namespace kelvora
