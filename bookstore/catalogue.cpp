/*
 * Seeds the program-wide catalogue with two books and two periodicals, matching the initial counts
 * of 2.
 */
#include "catalogue.h"

Catalogue::Catalogue() {
    books[0] = Book(190, "9787302257646", "程序设计基础", 25, "张三");
    books[1] = Book(182, "9787302219972", "单片机技术及应用", 32, "李四");
    periodicals[0] = Periodical(200, "9787302257611", "电脑爱好者", 32, "北京大学出版社");
    periodicals[1] = Periodical(190, "9787302257622", "无线电年刊", 35, "松涛山房出版社");
}

Catalogue catalogue;
