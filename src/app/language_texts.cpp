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
      {"TabSheet1", "SetLayer", "多层设置"},
      {"TabSheet3", "3DSets", "立体设置"},
      {"TabSheet4", "Output Sets", "输出设置"},
      {"TabSheet2", "DrawLine", "单层勾线"},
      {"RadioGroup1", "Layer View", "图层显示"},
      {"Panel6", "Back", "背景"},
      {"Label7", "LPI:", "线数:"},
      {"Label5", "Angles:", "镜头数:"},
      {"Label1", "Layer 0:", "焦点层:"},
      {"Label2", "Depth:", "景深:"},
      {"Label25", "OutDPI:", "精度:"},
      {"Label26", "Width:", "宽度:"},
      {"Label27", "Height:", "高度:"},
      {"Label28", "cm", "厘米"},
      {"Label29", "cm", "厘米"},
      {"Label30", "Color:", "色彩:"},
      {"Label31", "H Scale:", "压缩:"},
      {"Label23", "Y dpi:", "Y dpi\uFF1A"},
      {"Label22", "Depth:", "景深"},
      {"Label21", "Smooth:", "边界光滑度:"},
      {"BitBtn5", "Preview", "单层预览"},
      {"BitBtn6", "Stop", "停止"},
      {"N2", "&File", "文件(&F)"},
      {"Openproject1", "Open project", "打开工程文件(&O)"},
      {"Saveproject1", "&Save project", "储存工程文件(&S)"},
      {"N6", "&Import *.psd", "导入PSD(&I)"},
      {"Importdefaultsettings1", "Import default settings", "导入默认设置"},
      {"N3", "I&mport settings", "导入设置(&m)"},
      {"N4", "Export se&ttings", "输出设置(&T)"},
      {"N18", "Pre&View 3D animation", "动画预览3D(&V)"},
      {"N25", "S&top preview", "停止预览(&T)"},
      {"N26", "&Red/Blue Glasses preview", "红绿眼镜观看(&G)"},
      {"N7", "&Export *.tiff", "输出tiff(&E)"},
      {"PSD1", "E&xport PSD", "输出PSD(&X)"},
      {"ExportGif1", "Export &Gif", "输出Gif"},
      {"PSD2", "Export &Lines PSD", "输出上线PSD(&L)"},
      {"N9", "&Quit", "退出(&Q)"},
      {"N10", "&Edit", "编辑(&E)"},
      {"N23", "&Begin draw line", "开始勾线(&B)"},
      {"N14", "&Undo", "反悔勾线(&U)"},
      {"N11", "&Delete line", "删除单条线(&D)"},
      {"N12", "Delete &Layer", "删除单层线(&L)"},
      {"N13", "Delete A&ll", "删除所有线(&A)"},
      {"DeleteSelect1", "&Delete Select", "删除选中勾线"},
      {"SelectAll1", "Select &All", "全选"},
      {"FreeTransform1", "Free &Transition", "自由转换"},
      {"Cut1", "C&ut", "剪切(&X)"},
      {"Copy1", "&Copy", "拷贝(&C)"},
      {"Pastup1", "Pastup", "粘贴(&V)"},
      {"N15", "&View", "显示(&V)"},
      {"N16", "Zoom &In", "放大(&I)"},
      {"N17", "Zoom &Out", "缩小(&O)"},
      {"Showgrouptiff1", "&Show work folder", "显示系列图(&S)"},
      {"N20", "&Help", "帮助(&H)"},
      {"N21", "&Help", "帮助(&H)"},
      {"N22", "&About", "关于(&A)"},
      {"Languages1", "&Languages English/Chinese", "语言 英文/中文"},
  };
  return pairs;
}

const CaptionPair* FindCaptionPair(const QString& control) {
  for (const CaptionPair& p : CaptionPairs())
    if (control == QLatin1String(p.Control)) return &p;
  return nullptr;
}

}  // namespace lentora
