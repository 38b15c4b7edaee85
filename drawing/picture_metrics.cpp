/*
 * One default record, made on first use; currentPictureMetrics starts at it.
 */
#include "drawing/picture_metrics.h"

namespace tl {

PictureMetrics& DefaultPictureMetrics() {
  static PictureMetrics metrics;
  return metrics;
}

PictureMetrics* currentPictureMetrics = &DefaultPictureMetrics();

}  // namespace tl
