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

}  // namespace lentora
