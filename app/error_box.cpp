#include "app/error_box.h"

Text ErrorBoxText(TextView message) {
  Text text(message);
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}
