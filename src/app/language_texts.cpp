#include "app/language_texts.h"

namespace lentora {

const FixedTexts& EnglishTexts() {
  static const FixedTexts t{
      "Layer",
      "Group",
      "Offset",
      "Lentora 3D",
      "All",
      "One",
      "Chinese",
      " Please import *.psd",
      // The comma after "parameters" is the full-width one, with no blank after it.
      " Please set 3d parameters\uFF0Cand click the Preview button.",
      " Please stop preview",
      " Please export tiff file, or change 3d settings.",
      "Original info",
      "Size (cm):",
      "Color:",
      "Layers:",
      "Please put on 3d glasses to see the 3d picture.",
  };
  return t;
}

const FixedTexts& ChineseTexts() {
  static const FixedTexts t{
      "图层",
      "群组",
      "移位",
      "Lentora 立体",
      "全部",
      "单层",
      "英文",
      " 请导入Psd图档",
      " 请设置参数,然后预览",
      " 请先停止预览",
      // Two ideographic full stops.
      " 请输出立体图片\u3002或重新设置立体参数\u3002",
      "原图信息",
      "尺寸(厘米):",
      "颜色:",
      "层数:",
      "请戴上红绿立体眼镜,观看立体效果.",
  };
  return t;
}

const std::vector<CaptionPair>& CaptionPairs() {
  static const std::vector<CaptionPair> pairs{
      {"setLayerPage", "SetLayer", "多层设置"},
      {"depthSettingsPage", "3DSets", "立体设置"},
      {"outputSettingsPage", "Output Sets", "输出设置"},
      {"drawLinePage", "DrawLine", "单层勾线"},
      {"layerViewChoice", "Layer View", "图层显示"},
      {"backLabel", "Back", "背景"},
      {"lpiLabel", "LPI:", "线数:"},
      {"anglesLabel", "Angles:", "镜头数:"},
      {"focusLayerLabel", "Layer 0:", "焦点层:"},
      {"depthLabel", "Depth:", "景深:"},
      {"outputDpiLabel", "OutDPI:", "精度:"},
      {"outputWidthLabel", "Width:", "宽度:"},
      {"outputHeightLabel", "Height:", "高度:"},
      {"widthUnitLabel", "cm", "厘米"},
      {"heightUnitLabel", "cm", "厘米"},
      {"colourLabel", "Color:", "色彩:"},
      {"verticalScaleLabel", "H Scale:", "压缩:"},
      {"verticalDpiLabel", "Y dpi:", "Y dpi\uFF1A"},
      {"layerDepthLabel", "Depth:", "景深"},
      {"smoothLabel", "Smooth:", "边界光滑度:"},
      {"layerPreviewButton", "Preview", "单层预览"},
      {"layerStopButton", "Stop", "停止"},
      {"fileMenu", "&File", "文件(&F)"},
      {"openProjectAction", "Open project", "打开工程文件(&O)"},
      {"saveProjectAction", "&Save project", "储存工程文件(&S)"},
      {"importPsdAction", "&Import *.psd", "导入PSD(&I)"},
      {"importDefaultSettingsAction", "Import default settings", "导入默认设置"},
      {"importSettingsAction", "I&mport settings", "导入设置(&m)"},
      {"exportSettingsAction", "Export se&ttings", "输出设置(&T)"},
      {"previewAction", "Pre&View 3D animation", "动画预览3D(&V)"},
      {"stopPreviewAction", "S&top preview", "停止预览(&T)"},
      {"glassesPreviewAction", "&Red/Blue Glasses preview", "红绿眼镜观看(&G)"},
      {"exportTiffAction", "&Export *.tiff", "输出tiff(&E)"},
      {"exportPsdAction", "E&xport PSD", "输出PSD(&X)"},
      {"exportGifAction", "Export &Gif", "输出Gif"},
      {"exportLinesPsdAction", "Export &Lines PSD", "输出上线PSD(&L)"},
      {"quitAction", "&Quit", "退出(&Q)"},
      {"editMenu", "&Edit", "编辑(&E)"},
      {"beginLineAction", "&Begin draw line", "开始勾线(&B)"},
      {"undoVertexAction", "&Undo", "反悔勾线(&U)"},
      {"deleteLineAction", "&Delete line", "删除单条线(&D)"},
      {"deleteLevelAction", "Delete &Layer", "删除单层线(&L)"},
      {"deleteAllLinesAction", "Delete A&ll", "删除所有线(&A)"},
      {"deleteSelectionAction", "&Delete Select", "删除选中勾线"},
      {"selectAllAction", "Select &All", "全选"},
      {"freeTransformAction", "Free &Transition", "自由转换"},
      {"cutAction", "C&ut", "剪切(&X)"},
      {"copyAction", "&Copy", "拷贝(&C)"},
      {"pasteAction", "Pastup", "粘贴(&V)"},
      {"viewMenu", "&View", "显示(&V)"},
      {"zoomInAction", "Zoom &In", "放大(&I)"},
      {"zoomOutAction", "Zoom &Out", "缩小(&O)"},
      {"showWorkFolderAction", "&Show work folder", "显示系列图(&S)"},
      {"helpMenu", "&Help", "帮助(&H)"},
      {"helpAction", "&Help", "帮助(&H)"},
      {"aboutAction", "&About", "关于(&A)"},
      {"switchLanguageAction", "&Languages English/Chinese", "语言 英文/中文"},
  };
  return pairs;
}

const CaptionPair* FindCaptionPair(const QString& control) {
  for (const CaptionPair& p : CaptionPairs())
    if (control == QLatin1String(p.Control)) return &p;
  return nullptr;
}

}  // namespace lentora
