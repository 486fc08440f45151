// The image panel: the picture object, its zoom trackbar and its angle.
#pragma once

void LoadPicture(const char *path);
void SetZoomRange(int bitmapWidth, int bitmapHeight, int *fitWidth, int *fitHeight);
void ApplyZoom(int position);
// The image control's border and anchor, the trackbar's first set-up, the
// first picture and the locked logo, once at start-up.
void ShowFirstPanelState(const char *resourceFolder);
